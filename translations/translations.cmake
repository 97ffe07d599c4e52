# The English translation is compiled by lrelease at build time and embedded
# as ":/Velmoro_en_001.qm". Included from the top-level list, so the generated
# file belongs to the same directory as the library that embeds it.
set(velmoro_ts_file ${CMAKE_CURRENT_LIST_DIR}/Velmoro_en_001.ts)
set(velmoro_qm_file ${CMAKE_CURRENT_BINARY_DIR}/translations/Velmoro_en_001.qm)
set(velmoro_qrc_file ${CMAKE_CURRENT_BINARY_DIR}/translations/translations.qrc)
add_custom_command(OUTPUT ${velmoro_qm_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/translations
    COMMAND Qt5::lrelease -silent ${velmoro_ts_file} -qm ${velmoro_qm_file}
    DEPENDS ${velmoro_ts_file}
    COMMENT "Compiling the English translation")
file(WRITE ${velmoro_qrc_file}
    "<RCC><qresource prefix=\"/\"><file>Velmoro_en_001.qm</file></qresource></RCC>\n")
qt5_add_resources(velmoro_translation_sources ${velmoro_qrc_file})
set_source_files_properties(${velmoro_qrc_file} PROPERTIES SKIP_AUTORCC ON)
target_sources(velmoro_app PRIVATE ${velmoro_translation_sources})
