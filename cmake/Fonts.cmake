# The fonts cut down to the glyphs the shipped texts use (tools/font-subset.sh, fonttools from
# Debian). The web build writes them where the host looks first, the application data directory's
# fonts/ folder, so the browser download carries them instead of Debian's full Noto files (the CJK
# collection alone is 19 MB); the native build draws with the system's fonts and writes them beside
# the build (fonts-subset/) only so that the tests can check them.
#
# The texts: every file in the global property VANTOR_SHIPPED_TEXTS, which any folder may add to
#   set_property(GLOBAL APPEND PROPERTY VANTOR_SHIPPED_TEXTS <file>)
# (the localization table's strings belong there); the rule is made once every folder has been read.
set_property(GLOBAL APPEND PROPERTY VANTOR_SHIPPED_TEXTS
  ${PROJECT_SOURCE_DIR}/content/fonts/GameLabels.txt ${PROJECT_SOURCE_DIR}/content/fonts/SampleTexts.txt)
# The packaged localization table ("localize"): every translation the game can show.
file(GLOB VANTOR_LOCALIZATION_TABLES ${PROJECT_SOURCE_DIR}/content/localize.csv)
set_property(GLOBAL APPEND PROPERTY VANTOR_SHIPPED_TEXTS ${VANTOR_LOCALIZATION_TABLES})

if(VANTOR_WEB)
  set(VANTOR_SUBSET_FONTS_DIR ${VANTOR_CONTENT_DIR}/fonts)
else()
  set(VANTOR_SUBSET_FONTS_DIR ${CMAKE_BINARY_DIR}/fonts-subset)
endif()

# The files made, by name (the host looks for these names).
set(VANTOR_SUBSET_FONT_NAMES NotoSans-Regular.ttf NotoSans-Bold.ttf NotoSans-Italic.ttf NotoSans-BoldItalic.ttf
                             NotoSansCJKsc-Regular.otf NotoSansCJKsc-Bold.otf)
foreach(script Thai Devanagari Bengali Tamil)
  list(APPEND VANTOR_SUBSET_FONT_NAMES NotoSans${script}-Regular.ttf NotoSans${script}-Bold.ttf)
endforeach()
list(TRANSFORM VANTOR_SUBSET_FONT_NAMES PREPEND ${VANTOR_SUBSET_FONTS_DIR}/ OUTPUT_VARIABLE VANTOR_SUBSET_FONT_FILES)

function(vantor_font_subset_rule)
  execute_process(COMMAND /usr/bin/python3 -c "import fontTools.subset" RESULT_VARIABLE missing
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT missing EQUAL 0)
    if(VANTOR_WEB)
      message(FATAL_ERROR "The web build cuts its fonts down with fonttools: install Debian's python3-fonttools "
                          "(tools/setup.sh --web)")
    endif()
    message(STATUS "python3-fonttools is missing: the cut-down fonts are not made (their test skips)")
    return()
  endif()
  get_property(texts GLOBAL PROPERTY VANTOR_SHIPPED_TEXTS)
  set(outputs ${VANTOR_SUBSET_FONT_FILES})
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${PROJECT_SOURCE_DIR}/tools/font-subset.sh ${VANTOR_SUBSET_FONTS_DIR} ${texts}
            > ${CMAKE_BINARY_DIR}/fonts-subset-sizes.txt
    COMMAND ${CMAKE_COMMAND} -E cat ${CMAKE_BINARY_DIR}/fonts-subset-sizes.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/font-subset.sh ${texts}
    COMMENT "Cutting the Noto fonts down to the shipped texts"
    VERBATIM)
  add_custom_target(vantor_subset_fonts ALL DEPENDS ${outputs})
  # The web app carries them in its content package, at /content/fonts/ (its application data
  # directory), where the host looks first.
  if(VANTOR_WEB AND TARGET skarvik)
    add_dependencies(skarvik vantor_subset_fonts)
    set(preload)
    foreach(name ${VANTOR_SUBSET_FONT_NAMES})
      list(APPEND preload "SHELL:--preload-file ${VANTOR_SUBSET_FONTS_DIR}/${name}@/content/fonts/${name}")
    endforeach()
    target_link_options(skarvik PRIVATE ${preload})
    set_property(TARGET skarvik APPEND PROPERTY LINK_DEPENDS ${outputs})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vantor_font_subset_rule)
