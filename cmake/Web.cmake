# The web build (emcmake cmake ... with Debian's emscripten): only what builds for the browser.
# No desktop window (there is no SDL2 for the web here), no EGL offscreen capture, no benchmarks; of
# the tools only the accessor classes' writer, run by node. The game and the app build; the content
# is not made here (its tools are native programs) but taken from the native build's content folder,
# VANTOR_WEB_CONTENT_DIR, and packaged with the app (app/CMakeLists.txt).
#
# pugixml and Box2D have no web build in Debian: their Debian source packages are unpacked in the
# build tree (tools/web-sources.sh) and built here with emscripten, as part of this build (FreeType
# and HarfBuzz too, in the block of their own at the end).

set(VANTOR_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(VANTOR_BUILD_FUZZ OFF CACHE BOOL "" FORCE)
set(VANTOR_BUILD_CONTENT OFF CACHE BOOL "" FORCE)

# The content the web app packages: a folder made by the native build (`cmake --build build --target
# content_assets`, which tools/web-build.sh runs first).
set(VANTOR_WEB_CONTENT_DIR "${CMAKE_SOURCE_DIR}/build/content" CACHE PATH
    "The native build's content folder, packaged into the web app")
if(NOT EXISTS "${VANTOR_WEB_CONTENT_DIR}/content.list")
  message(FATAL_ERROR "${VANTOR_WEB_CONTENT_DIR} is not a built content folder (it has no content.list): build the "
                      "native content first (cmake -S . -B build && cmake --build build --target content_assets), "
                      "or set VANTOR_WEB_CONTENT_DIR")
endif()

# Exceptions are caught in the project (parsing helpers throw), which emscripten leaves off unless
# told; the memory grows as a native heap does.
add_compile_options(-fexceptions)
# Its clang takes the experimental coroutine names (host/routines/Coroutine.h) and warns that a
# later version will not; this one is the one Debian ships.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

set(VANTOR_WEB_SOURCES "${CMAKE_BINARY_DIR}/debian-sources")
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/web-sources.sh ${VANTOR_WEB_SOURCES} pugixml box2d
                RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "Could not unpack the Debian sources of pugixml and Box2D (tools/web-sources.sh)")
endif()

# Third-party code: built as it comes, without our warning flags, and not installed.
set(BUILD_SHARED_LIBS OFF)
set(BOX2D_BUILD_UNIT_TESTS OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_TESTBED OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_DOCS OFF CACHE BOOL "" FORCE)
add_subdirectory(${VANTOR_WEB_SOURCES}/pugixml ${CMAKE_BINARY_DIR}/pugixml EXCLUDE_FROM_ALL SYSTEM)
add_subdirectory(${VANTOR_WEB_SOURCES}/box2d ${CMAKE_BINARY_DIR}/box2d EXCLUDE_FROM_ALL SYSTEM)
add_library(box2d::box2d ALIAS box2d)

# find_package() of the two then finds the targets made above.
set(VANTOR_WEB_CONFIGS "${CMAKE_BINARY_DIR}/web-configs")
foreach(pkg pugixml box2d)
  file(WRITE ${VANTOR_WEB_CONFIGS}/${pkg}-config.cmake "# ${pkg} is built from source in this tree (cmake/Web.cmake).\n")
  set(${pkg}_DIR ${VANTOR_WEB_CONFIGS} CACHE PATH "" FORCE)
endforeach()
file(WRITE ${VANTOR_WEB_CONFIGS}/box2d-config-version.cmake "set(PACKAGE_VERSION 2.4.1)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")

# GoogleTest from Debian's sources (/usr/src/googletest), compiled by emcc.
if(VANTOR_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Tests read their fixtures from the source tree through node's file system, and are run by node
  # (without the fetch that makes emscripten's loader look for the wasm file over the network).
  set(VANTOR_WEB_TEST_LINK_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1)
endif()

# Programs the build runs itself (tools/accessorgen) and the tests run under node, with the real file
# system (-sNODERAWFS=1 on each).
find_program(VANTOR_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTOR_NODE} --no-experimental-fetch)

# Debian's stb headers, seen as <stb/...> without the rest of /usr/include (the host's glibc headers
# must not reach emscripten's).
set(VANTOR_WEB_STB_ROOT "${CMAKE_BINARY_DIR}/stb-include")
file(MAKE_DIRECTORY ${VANTOR_WEB_STB_ROOT})
file(CREATE_LINK /usr/include/stb ${VANTOR_WEB_STB_ROOT}/stb SYMBOLIC)

# ---- Text: FreeType and HarfBuzz ------------------------------------------------------------------
# Neither has a web build in Debian: their Debian source packages are unpacked in the build tree and
# built here with their own CMake builds, with nothing optional: FreeType without zlib, bzip2, PNG,
# Brotli or HarfBuzz (the host shapes with HarfBuzz itself), HarfBuzz without FreeType, GLib, ICU or
# its subsetter (the fonts are cut down at build time by fonttools, cmake/Fonts.cmake).
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/web-sources.sh ${VANTOR_WEB_SOURCES} freetype harfbuzz
                RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "Could not unpack the Debian sources of FreeType and HarfBuzz (tools/web-sources.sh)")
endif()
foreach(feature ZLIB BZIP2 PNG HARFBUZZ BROTLI)
  set(FT_DISABLE_${feature} ON CACHE BOOL "" FORCE)
endforeach()
set(SKIP_INSTALL_ALL ON CACHE BOOL "" FORCE)
add_subdirectory(${VANTOR_WEB_SOURCES}/freetype ${CMAKE_BINARY_DIR}/freetype EXCLUDE_FROM_ALL SYSTEM)
foreach(feature FREETYPE GLIB ICU GRAPHITE2 GOBJECT INTROSPECTION)
  set(HB_HAVE_${feature} OFF CACHE BOOL "" FORCE)
endforeach()
set(HB_BUILD_SUBSET OFF CACHE BOOL "" FORCE)
set(HB_BUILD_UTILS OFF CACHE BOOL "" FORCE)
set(HB_BUILD_TESTS OFF CACHE BOOL "" FORCE)
add_subdirectory(${VANTOR_WEB_SOURCES}/harfbuzz ${CMAKE_BINARY_DIR}/harfbuzz EXCLUDE_FROM_ALL SYSTEM)
# The two are most of the download's code: compiled for size, and HarfBuzz without what the host
# never calls (Apple's AAT tables, the deprecated and legacy interfaces, buffer serialising); OpenType
# shaping, which every shipped script needs, stays whole (the presentation tests shape Thai and
# Devanagari in this build).
target_compile_options(freetype PRIVATE -Oz)
target_compile_options(harfbuzz PRIVATE -Oz)
target_compile_definitions(harfbuzz PRIVATE HB_LEAN HB_MINI)
# ---- end of text ----------------------------------------------------------------------------------
