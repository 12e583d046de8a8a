# Tree-sitter grammars of the code editor's highlighting.
#
# The grammar sources (parser, external scanner, highlight queries) are npm packages, and
# so is the tree-sitter core that loads them (see ORVEX_TREE_SITTER_CORE). They
# are fetched at configure time with `npm pack` into build/tree_sitter_grammars/ (a folder
# per package and version, so a changed pin fetches again) and compiled into the static
# library orvex_tree_sitter_grammars. The queries become one generated source. A grammar
# that cannot be fetched, or whose parser is of a language ABI the tree-sitter library
# does not load, is left out, and only its languages show as plain text.
#
#   <language id>|<package>|<version>|<parser folder in the package>|<symbol>|<query files>|<options>
#
# Query files are <package>:<path inside it>, or repo:<path> for queries of our own (for a
# grammar whose package has none, or to add what its package's queries leave plain). Queries of several files are joined in order; for the
# same node the later pattern wins. Several rows with one id are dialects of that language,
# the first in order preferred (see CodeSyntaxHighlighter). Options, comma-separated:
#   whole                  a first text is parsed whole, never cut into pieces (a grammar
#                          that never reports an error cannot tell a cut in the wrong place)
#   inject=<node>:<id>     the text of every <node> is highlighted with grammar <id> on top
#   elements               a large first text is cut into pieces between the root
#                          element's children (XML), each parsed inside the root
#   first                  for one node the first pattern wins (queries written for
#                          tree-sitter's own highlighter) rather than the last
set(ORVEX_TREE_SITTER_GRAMMARS
  "python|tree-sitter-python|0.23.6|src|tree_sitter_python|tree-sitter-python:queries/highlights.scm|"
  "cpp|tree-sitter-cpp|0.23.4|src|tree_sitter_cpp|tree-sitter-c:queries/highlights.scm,tree-sitter-cpp:queries/highlights.scm|"
  "javascript|tree-sitter-javascript|0.23.1|src|tree_sitter_javascript|tree-sitter-javascript:queries/highlights.scm,tree-sitter-javascript:queries/highlights-jsx.scm,tree-sitter-javascript:queries/highlights-params.scm|"
  "json|tree-sitter-json|0.24.8|src|tree_sitter_json|tree-sitter-json:queries/highlights.scm|first"
  "bash|tree-sitter-bash|0.23.3|src|tree_sitter_bash|tree-sitter-bash:queries/highlights.scm|"
  "go|tree-sitter-go|0.23.4|src|tree_sitter_go|tree-sitter-go:queries/highlights.scm|first"
  "rust|tree-sitter-rust|0.23.2|src|tree_sitter_rust|tree-sitter-rust:queries/highlights.scm|"
  "java|tree-sitter-java|0.23.5|src|tree_sitter_java|tree-sitter-java:queries/highlights.scm|"
  "css|tree-sitter-css|0.23.2|src|tree_sitter_css|tree-sitter-css:queries/highlights.scm|"
  "makefile|tree-sitter-make|1.1.1|src|tree_sitter_make|tree-sitter-make:queries/highlights.scm|"
  # TOML first; INI, sdkconfig and properties files read as properties where TOML fails.
  "ini|@tree-sitter-grammars/tree-sitter-toml|0.7.0|src|tree_sitter_toml|@tree-sitter-grammars/tree-sitter-toml:queries/highlights.scm,repo:cmake/tree_sitter_queries/toml.scm|"
  "ini|tree-sitter-properties|0.3.0|src|tree_sitter_properties|tree-sitter-properties:queries/highlights.scm,repo:cmake/tree_sitter_queries/ini.scm|"
  "yaml|@tree-sitter-grammars/tree-sitter-yaml|0.7.1|src|tree_sitter_yaml|@tree-sitter-grammars/tree-sitter-yaml:queries/highlights.scm|"
  "dart|tree-sitter-dart|1.0.0|src|tree_sitter_dart|tree-sitter-dart:queries/highlights.scm|"
  "typescript|tree-sitter-typescript|0.23.2|typescript/src|tree_sitter_typescript|tree-sitter-javascript:queries/highlights.scm,tree-sitter-typescript:queries/highlights.scm|"
  "typescript|tree-sitter-typescript|0.23.2|tsx/src|tree_sitter_tsx|tree-sitter-javascript:queries/highlights.scm,tree-sitter-javascript:queries/highlights-jsx.scm,tree-sitter-typescript:queries/highlights.scm|"
  "kotlin|tree-sitter-kotlin|0.3.8|src|tree_sitter_kotlin|tree-sitter-kotlin:queries/highlights.scm,repo:cmake/tree_sitter_queries/kotlin.scm|"
  "swift|tree-sitter-swift|0.7.1|src|tree_sitter_swift|tree-sitter-swift:queries/highlights.scm|"
  "objectivec|tree-sitter-objc|3.0.2|src|tree_sitter_objc|tree-sitter-c:queries/highlights.scm,tree-sitter-objc:queries/highlights.scm|"
  "cs|tree-sitter-c-sharp|0.23.1|src|tree_sitter_c_sharp|tree-sitter-c-sharp:queries/highlights.scm|"
  # Every published version is ABI 15: left out when the library is Debian's (ABI 14 at most).
  "powershell|tree-sitter-powershell|0.26.4|src|tree_sitter_powershell|tree-sitter-powershell:queries/highlights.scm|"
  # XML first; HTML where the XML grammar fails (void elements, unquoted attributes).
  "xml|@tree-sitter-grammars/tree-sitter-xml|0.7.0|xml/src|tree_sitter_xml|@tree-sitter-grammars/tree-sitter-xml:queries/xml/highlights.scm|elements"
  "xml|tree-sitter-html|0.23.2|src|tree_sitter_html|tree-sitter-html:queries/highlights.scm|"
  "scss|tree-sitter-scss|1.0.0|src|tree_sitter_scss|tree-sitter-css:queries/highlights.scm,tree-sitter-scss:queries/highlights.scm|"
  "markdown|@tree-sitter-grammars/tree-sitter-markdown|0.3.2|tree-sitter-markdown/src|tree_sitter_markdown|@tree-sitter-grammars/tree-sitter-markdown:tree-sitter-markdown/queries/highlights.scm,repo:cmake/tree_sitter_queries/markdown.scm|whole,inject=inline:markdown_inline"
  "markdown_inline|@tree-sitter-grammars/tree-sitter-markdown|0.3.2|tree-sitter-markdown-inline/src|tree_sitter_markdown_inline|@tree-sitter-grammars/tree-sitter-markdown:tree-sitter-markdown-inline/queries/highlights.scm|"
  "sql|@derekstride/tree-sitter-sql|0.3.11|src|tree_sitter_sql|@derekstride/tree-sitter-sql:queries/highlights.scm|"
  "lua|@tree-sitter-grammars/tree-sitter-lua|0.2.0|src|tree_sitter_lua|@tree-sitter-grammars/tree-sitter-lua:queries/highlights.scm|"
  "ruby|tree-sitter-ruby|0.23.1|src|tree_sitter_ruby|tree-sitter-ruby:queries/highlights.scm|"
  "php|tree-sitter-php|0.23.12|php/src|tree_sitter_php|tree-sitter-php:queries/highlights.scm|"
  "r|@eagleoutice/tree-sitter-r|1.1.2|src|tree_sitter_r|@eagleoutice/tree-sitter-r:queries/highlights.scm|"
  # The package has no highlight queries: ours.
  "tex|@pfoerster/tree-sitter-latex|0.6.0|src|tree_sitter_latex|repo:cmake/tree_sitter_queries/latex.scm|"
)
# Packages whose queries another grammar reuses, fetched without a parser of their own.
set(ORVEX_TREE_SITTER_QUERY_PACKAGES "tree-sitter-c|0.23.6")

# The tree-sitter library itself: the core sources inside the npm package of its Node.js
# binding, compiled here (the package's prebuilt binaries are not used). It loads language
# ABI 13 to 15. Without it, Debian's libtree-sitter 0.20 serves, which loads 13 and 14,
# and grammars at ABI 15 are left out.
set(ORVEX_TREE_SITTER_CORE "tree-sitter|0.25.1")

enable_language(C)
set(ORVEX_TREE_SITTER_DIR ${CMAKE_BINARY_DIR}/tree_sitter_grammars)
find_program(ORVEX_NPM npm)

# Where a package's files are: one folder per package and version.
function(orvex_tree_sitter_package_dir package version out)
  string(REGEX REPLACE "[@/]" "_" name "${package}")
  set(${out} ${ORVEX_TREE_SITTER_DIR}/${name}-${version} PARENT_SCOPE)
endfunction()

function(orvex_fetch_tree_sitter_package package version out_ok)
  orvex_tree_sitter_package_dir(${package} ${version} dir)
  if(EXISTS ${dir}/package.json)
    set(${out_ok} TRUE PARENT_SCOPE)
    return()
  endif()
  set(${out_ok} FALSE PARENT_SCOPE)
  if(NOT ORVEX_NPM)
    message(WARNING "npm not found: ${package} is not built; its languages show as plain text.")
    return()
  endif()
  get_property(unreachable GLOBAL PROPERTY ORVEX_NPM_REGISTRY_UNREACHABLE)
  if(unreachable)
    message(WARNING "${package}@${version} is not fetched (the registry did not answer): its languages show "
                    "as plain text.")
    return()
  endif()
  string(REGEX REPLACE "[@/]" "_" name "${package}")
  set(download ${ORVEX_TREE_SITTER_DIR}/download-${name})
  file(REMOVE_RECURSE ${download})
  file(MAKE_DIRECTORY ${download})
  # Bounded, so that an unreachable registry costs each package a short wait, not the
  # configure step its end.
  execute_process(COMMAND ${ORVEX_NPM} pack ${package}@${version} --pack-destination ${download} --silent
                          --fetch-retries=1 --fetch-timeout=30000
                  RESULT_VARIABLE rc OUTPUT_VARIABLE tarball OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  TIMEOUT 120)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${download}/${tarball})
    message(WARNING "npm pack ${package}@${version} failed: its languages show as plain text "
                    "(configure again to fetch it).")
    file(REMOVE_RECURSE ${download})
    # A registry that does not answer would make every other package wait as long.
    execute_process(COMMAND ${ORVEX_NPM} ping --fetch-retries=0 --fetch-timeout=15000
                    RESULT_VARIABLE ping_rc OUTPUT_QUIET ERROR_QUIET TIMEOUT 30)
    if(NOT ping_rc EQUAL 0)
      set_property(GLOBAL PROPERTY ORVEX_NPM_REGISTRY_UNREACHABLE TRUE)
    endif()
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${download}/${tarball}
                  WORKING_DIRECTORY ${download} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${download}/package/package.json)
    message(WARNING "${package}@${version} could not be unpacked: its languages show as plain text.")
    file(REMOVE_RECURSE ${download})
    return()
  endif()
  file(RENAME ${download}/package ${dir})
  file(REMOVE_RECURSE ${download})
  set(${out_ok} TRUE PARENT_SCOPE)
endfunction()

# The language ABI a generated parser is at, or 0.
function(orvex_tree_sitter_parser_abi parser out)
  file(STRINGS ${parser} line REGEX "^#define LANGUAGE_VERSION [0-9]+" LIMIT_COUNT 1)
  string(REGEX REPLACE ".* ([0-9]+)$" "\\1" abi "${line}")
  if(NOT abi MATCHES "^[0-9]+$")
    set(abi 0)
  endif()
  set(${out} ${abi} PARENT_SCOPE)
endfunction()

# Returns a C++ raw-string expression holding the file's text.
function(orvex_raw_string file out)
  file(READ ${file} text)
  set(${out} "R\"orvexquery(${text})orvexquery\"" PARENT_SCOPE)
endfunction()

# The versions the table pins, by package (a query file names its package alone).
set(pinned)
foreach(entry IN LISTS ORVEX_TREE_SITTER_QUERY_PACKAGES ORVEX_TREE_SITTER_GRAMMARS)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 first)
  list(GET fields 1 second)
  if(entry IN_LIST ORVEX_TREE_SITTER_QUERY_PACKAGES)
    set(pinned_${first} ${second})
  else()
    list(GET fields 2 version)
    set(pinned_${second} ${version})
  endif()
endforeach()

foreach(entry IN LISTS ORVEX_TREE_SITTER_QUERY_PACKAGES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 package)
  list(GET fields 1 version)
  orvex_fetch_tree_sitter_package(${package} ${version} ok)
endforeach()

string(REPLACE "|" ";" fields "${ORVEX_TREE_SITTER_CORE}")
list(GET fields 0 package)
list(GET fields 1 version)
orvex_fetch_tree_sitter_package(${package} ${version} core_ok)
orvex_tree_sitter_package_dir(${package} ${version} core_dir)
set(core_lib ${core_dir}/vendor/tree-sitter/lib)
# The binding's prebuilt Node.js modules are not ours to run.
file(REMOVE_RECURSE ${core_dir}/prebuilds)
set(core_sources)
if(core_ok AND EXISTS ${core_lib}/src/lib.c AND EXISTS ${core_lib}/include/tree_sitter/api.h)
  set(ORVEX_TREE_SITTER_MAX_ABI 15)
  set(core_sources ${core_lib}/src/lib.c)
  set_source_files_properties(${core_lib}/src/lib.c PROPERTIES
    INCLUDE_DIRECTORIES "${core_lib}/src;${core_lib}/include")
else()
  message(WARNING "The tree-sitter core could not be fetched: Debian's libtree-sitter serves, and grammars "
                  "of language ABI 15 show as plain text.")
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ORVEX_TREE_SITTER REQUIRED IMPORTED_TARGET tree-sitter)
  set(ORVEX_TREE_SITTER_MAX_ABI 14)
endif()

set(grammar_sources)
set(declarations)
set(table)
foreach(entry IN LISTS ORVEX_TREE_SITTER_GRAMMARS)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 id)
  list(GET fields 1 package)
  list(GET fields 2 version)
  list(GET fields 3 parser_dir)
  list(GET fields 4 symbol)
  list(GET fields 5 queries)
  list(GET fields 6 options)
  orvex_fetch_tree_sitter_package(${package} ${version} ok)
  if(NOT ok)
    continue()
  endif()
  orvex_tree_sitter_package_dir(${package} ${version} dir)
  set(src ${dir}/${parser_dir})
  if(NOT EXISTS ${src}/parser.c)
    message(WARNING "${package}@${version} has no ${parser_dir}/parser.c: ${id} shows as plain text.")
    continue()
  endif()
  orvex_tree_sitter_parser_abi(${src}/parser.c abi)
  if(abi GREATER ORVEX_TREE_SITTER_MAX_ABI OR abi LESS 13)
    message(STATUS "${package}@${version} (${symbol}) is language ABI ${abi}; the library loads 13 to "
                   "${ORVEX_TREE_SITTER_MAX_ABI}: ${id} is not built from it.")
    continue()
  endif()
  set(query_text "")
  string(REPLACE "," ";" query_files "${queries}")
  set(query_ok TRUE)
  foreach(query IN LISTS query_files)
    string(FIND "${query}" ":" colon REVERSE)
    string(SUBSTRING "${query}" 0 ${colon} owner)
    math(EXPR after "${colon} + 1")
    string(SUBSTRING "${query}" ${after} -1 path)
    if(owner STREQUAL "repo")
      set(file ${PROJECT_SOURCE_DIR}/${path})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    else()
      orvex_tree_sitter_package_dir(${owner} "${pinned_${owner}}" owner_dir)
      set(file ${owner_dir}/${path})
    endif()
    if(NOT EXISTS ${file})
      message(WARNING "highlight query ${query} is missing: ${id} (${symbol}) shows as plain text.")
      set(query_ok FALSE)
      break()
    endif()
    orvex_raw_string(${file} part)
    string(APPEND query_text " ${part}")
  endforeach()
  if(NOT query_ok)
    continue()
  endif()
  list(APPEND grammar_sources ${src}/parser.c)
  if(EXISTS ${src}/scanner.c)
    list(APPEND grammar_sources ${src}/scanner.c)
    # Scanners shared by a package's grammars include the grammar's tree_sitter/ headers
    # from a folder of their own.
    set_source_files_properties(${src}/scanner.c PROPERTIES INCLUDE_DIRECTORIES ${src})
  endif()
  set(whole false)
  set(first false)
  set(elements false)
  set(inject_node "nullptr")
  set(inject_id "nullptr")
  string(REPLACE "," ";" option_list "${options}")
  foreach(option IN LISTS option_list)
    if(option STREQUAL "whole")
      set(whole true)
    elseif(option STREQUAL "first")
      set(first true)
    elseif(option STREQUAL "elements")
      set(elements true)
    elseif(option MATCHES "^inject=([^:]+):(.+)$")
      set(inject_node "\"${CMAKE_MATCH_1}\"")
      set(inject_id "\"${CMAKE_MATCH_2}\"")
    endif()
  endforeach()
  string(APPEND declarations "const TSLanguage *${symbol}(void);\n")
  string(APPEND table "    {\"${id}\", &${symbol}, QString::fromUtf8(${query_text}), ${whole}, ${first}, ${elements}, ${inject_node}, ${inject_id}},\n")
endforeach()

set(generated ${ORVEX_TREE_SITTER_DIR}/code_syntax_grammar_table.cpp)
file(CONFIGURE OUTPUT ${generated} CONTENT "// Generated by cmake/tree_sitter_grammars.cmake from the fetched grammar packages.
#include \"code/syntax/code_syntax_grammars.h\"

extern \"C\" {
@declarations@}

const std::vector<CodeSyntaxGrammar> &codeSyntaxGrammars()
{
    static const std::vector<CodeSyntaxGrammar> grammars = {
@table@    };
    return grammars;
}
" @ONLY)

if(NOT grammar_sources)
  # Nothing fetched (no npm, no registry): every language shows as plain text.
  set(empty ${ORVEX_TREE_SITTER_DIR}/no_grammars.c)
  file(CONFIGURE OUTPUT ${empty} CONTENT "// No grammar could be fetched.\ntypedef int orvex_no_grammars;\n")
  list(APPEND grammar_sources ${empty})
endif()
add_library(orvex_tree_sitter_grammars STATIC ${core_sources} ${grammar_sources})
set_target_properties(orvex_tree_sitter_grammars PROPERTIES POSITION_INDEPENDENT_CODE ON C_STANDARD 11)
# Generated parsers: their warnings are not ours. Optimised in every build (the lexers are
# large switch statements that run per character), with no debug information: the
# parse tables are data, and nobody steps through a generated parser.
target_compile_options(orvex_tree_sitter_grammars PRIVATE -w -O2 -g0)
if(core_sources)
  # Ahead of the system's headers, so that the code sees the API of the library it links.
  target_include_directories(orvex_tree_sitter_grammars BEFORE PUBLIC ${core_lib}/include)
else()
  target_link_libraries(orvex_tree_sitter_grammars PUBLIC PkgConfig::ORVEX_TREE_SITTER)
endif()
set(ORVEX_TREE_SITTER_GRAMMAR_TABLE ${generated} CACHE INTERNAL "The generated grammar table source")
