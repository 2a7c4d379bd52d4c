# Programs of the stand-in host as a browser page runs them: the same
# sources, libraries and libquorfel.a as the Node.js program of that name,
# linked for a page, beside the page's own files in a folder of the build
# that a web server can serve as it is.  A page fetches the .wasm over HTTP
# and compiles it asynchronously on its main thread; it has no machine files
# (it writes what the program reads into the program's memory file system);
# and it makes a fresh instance for every run, as a shell starts a fresh
# process, so the program is a factory function named EXPORT_NAME.
#
# quorfel_browser_program(PROGRAM FOLDER folder EXPORT_NAME name
#   PAGE file... [LINK_OPTIONS option...])
function(quorfel_browser_program program)
  cmake_parse_arguments(arg "" "FOLDER;EXPORT_NAME" "PAGE;LINK_OPTIONS" ${ARGN})
  set(page_program ${program}-${arg_FOLDER})
  get_target_property(dir ${program} SOURCE_DIR)
  get_target_property(sources ${program} SOURCES)
  set(absolute_sources)
  foreach(source IN LISTS sources)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${dir}")
    list(APPEND absolute_sources "${source}")
  endforeach()
  add_executable(${page_program} ${absolute_sources})
  foreach(property LINK_LIBRARIES COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
    get_target_property(value ${program} ${property})
    if(value)
      set_property(TARGET ${page_program} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  set(folder "${CMAKE_BINARY_DIR}/${arg_FOLDER}")
  set_target_properties(${page_program} PROPERTIES
    OUTPUT_NAME ${program}
    RUNTIME_OUTPUT_DIRECTORY "${folder}")
  # These come after the toolchain's Node.js settings, and the last wins.
  target_link_options(${page_program} PRIVATE
    -sENVIRONMENT=web -sWASM_ASYNC_COMPILATION=1 -sNODERAWFS=0
    -sMODULARIZE=1 -sEXPORT_NAME=${arg_EXPORT_NAME} ${arg_LINK_OPTIONS})
  foreach(file IN LISTS arg_PAGE)
    get_filename_component(name "${file}" NAME)
    configure_file("${file}" "${folder}/${name}" COPYONLY)
  endforeach()
endfunction()

# The page that tries a box: quorfel-run itself, given the box's text and
# the message boxes as its standard input.
quorfel_browser_program(quorfel-run FOLDER try EXPORT_NAME quorfelRun
  PAGE ${PROJECT_SOURCE_DIR}/docs/try/index.html ${PROJECT_SOURCE_DIR}/docs/try/try.css
    ${PROJECT_SOURCE_DIR}/docs/try/try.js)
# The case table in a page, for the browser test; the page writes the table
# it fetched into the program's files.
quorfel_browser_program(quorfel-cases FOLDER browser-cases EXPORT_NAME quorfelCases
  PAGE ${PROJECT_SOURCE_DIR}/tests/browser/cases.html
  LINK_OPTIONS -sEXPORTED_RUNTIME_METHODS=FS)

# Both pages in headless Chromium (the browser, driven from Node.js over the
# DevTools protocol): the case table in either precision, and the page that
# tries a box in the usual one, typed into and pictured in browser-shots/.
set(quorfel_browser_env NODE_PATH=/usr/share/nodejs)
add_test(NAME browser_cases
  COMMAND node ${PROJECT_SOURCE_DIR}/tests/browser/cases_test.js
    ${CMAKE_BINARY_DIR}/browser-cases ${PROJECT_SOURCE_DIR}/tests/cases.tsv)
set_tests_properties(browser_cases PROPERTIES LABELS browser ENVIRONMENT ${quorfel_browser_env})
if(PD_FLOATSIZE EQUAL 32)
  add_test(NAME try_page
    COMMAND node ${PROJECT_SOURCE_DIR}/tests/browser/try_page_test.js
      ${CMAKE_BINARY_DIR}/try ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/browser-shots)
  set_tests_properties(try_page PROPERTIES LABELS browser ENVIRONMENT ${quorfel_browser_env})
endif()
