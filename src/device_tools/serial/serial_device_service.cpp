#include "device_tools/serial/serial_device_service.h"

SerialDeviceService::~SerialDeviceService() = default;
