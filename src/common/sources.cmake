# Shared building blocks no single area owns: errors, stores, paths, environment,
# awaiting signals, hashing, worker threads.
find_package(OpenSSL REQUIRED)
orvex_add_area(common LIBRARIES OpenSSL::Crypto)
orvex_area_sources(common SOURCES
  common/orvex_exception.h common/orvex_exception.cpp
  common/cancel_signal.h
  common/file_system_exception.h common/file_system_exception.cpp
  common/invalid_argument_exception.h common/invalid_argument_exception.cpp
  common/environment.h common/environment.cpp
  common/app_paths.h common/app_paths.cpp
  common/atomic_json_file.h common/atomic_json_file.cpp
  common/save_chain.h common/save_chain.cpp
  common/pending_store_writes.h common/pending_store_writes.cpp
  common/signal_await.h
  common/shared_outcome.h
  common/qml_singleton.h
  common/qml_item_factory.h common/qml_item_factory.cpp
  common/sha256_hasher.h common/sha256_hasher.cpp
  common/background_hasher.h common/background_hasher.cpp
  common/file_sha256.h common/file_sha256.cpp
  common/worker_thread_registry.h common/worker_thread_registry.cpp
  common/saved_device.h common/saved_device.cpp
  common/update_feed_address.h common/update_feed_address.cpp
  common/shell_quote.h common/shell_quote.cpp
  common/relative_time_text.h common/relative_time_text.cpp
  common/process_heap_tuning.h common/process_heap_tuning.cpp
)
