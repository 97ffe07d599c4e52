# cmake -DCPACK_COMMAND=... -DBUILD_DIR=... -DWORK_DIR=... -P checkpackage.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CPACK_COMMAND} -G DEB -B ${WORK_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(GLOB packages ${WORK_DIR}/velmoro_*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one velmoro_*.deb in ${WORK_DIR}, found: ${packages}")
endif()

# Files (not folders) the package installs, and nothing else.
execute_process(COMMAND dpkg-deb --contents ${packages} OUTPUT_VARIABLE contents RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --contents failed")
endif()
string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]\n" files "${contents}")
string(REPLACE "\n" "" files "${files}")
list(SORT files)
set(expected
    ./usr/bin/velmoro
    ./usr/bin/velmoro-cli
    ./usr/bin/velmoro-radarsim
    ./usr/share/applications/velmoro.desktop
    ./usr/share/icons/hicolor/scalable/apps/velmoro.svg
    ./usr/share/velmoro/translations/Velmoro_en_001.qm)
if(NOT files STREQUAL expected)
    message(FATAL_ERROR "package files:\n  ${files}\nexpected:\n  ${expected}")
endif()

# Declared dependencies: the runtime packages of what we build on, each of them
# a package this Debian knows.
execute_process(COMMAND dpkg-deb --field ${packages} Package Depends OUTPUT_VARIABLE fields)
if(NOT fields MATCHES "Package: velmoro\n")
    message(FATAL_ERROR "package name wrong:\n${fields}")
endif()
foreach(needed libqt5core5a libqt5gui5 libqt5widgets5 libqt5printsupport5 libqt5network5 libqt5serialport5
        libqt5serialbus5 libqt5serialbus5-plugins libqcustomplot2.1 qttranslations5-l10n fonts-wqy-microhei)
    if(NOT fields MATCHES "[ ,]${needed}( |,|\n|$)")
        message(FATAL_ERROR "Depends lacks ${needed}:\n${fields}")
    endif()
endforeach()
string(REGEX REPLACE ".*Depends: ([^\n]*).*" "\\1" depends "${fields}")
string(REPLACE "," ";" depends "${depends}")
foreach(entry ${depends})
    string(REGEX REPLACE "^ *([^ ]+).*" "\\1" name "${entry}")
    execute_process(COMMAND dpkg-query --show ${name} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "dependency ${name} is not a Debian package installed here")
    endif()
endforeach()

# The desktop entry starts the program by its installed name and shows our icon.
execute_process(COMMAND dpkg-deb --fsys-tarfile ${packages} COMMAND tar -xO ./usr/share/applications/velmoro.desktop
    OUTPUT_VARIABLE entry)
if(NOT entry MATCHES "\nExec=velmoro\n" OR NOT entry MATCHES "\nIcon=velmoro\n")
    message(FATAL_ERROR "desktop entry:\n${entry}")
endif()
message(STATUS "package ${packages} ships ${files}")
