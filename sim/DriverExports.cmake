# The exports of a library under the driver's file name on Windows: the twelve functions under their
# plain names. On 32-bit x86 they are __stdcall, whose symbols carry the bytes of their arguments
# (QZT_OpenDevice@4). The .def names those symbols and ld's stdcall fix-up is off, so a build in the C
# convention fails to link instead of exporting functions that unbalance their caller's stack.
set(QZT_DRIVER_FUNCTIONS
    QZT_OpenDevice@4 QZT_CloseDevice@4 QZT_GetDeviceDescriptor@12 QZT_Configure@12 QZT_TimeOut@8
    QZT_Start@4 QZT_DataIn@12 QZT_Stop@4 QZT_GetDeviceInformation@12 QZT_SetUserInformation@12
    QZT_GetDeviceID@4 QZT_ResetDevice@4)

# Gives `target` a .def exporting the driver's functions, less those named after it.
function(qzt_driver_exports target)
    set(exports "; The driver's functions under their plain names (from sim/DriverExports.cmake).\nEXPORTS\n")
    foreach(symbol IN LISTS QZT_DRIVER_FUNCTIONS)
        string(REGEX REPLACE "@.*" "" name ${symbol})
        if(name IN_LIST ARGN)
            continue()
        endif()
        if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
            # One convention on x86-64, and no decoration.
            string(APPEND exports "    ${name}\n")
        elseif(MSVC)
            # MSVC's 32-bit symbols also carry a leading underscore.
            string(APPEND exports "    ${name} = _${symbol}\n")
        else()
            string(APPEND exports "    ${name} = ${symbol}\n")
        endif()
    endforeach()
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    file(CONFIGURE OUTPUT ${def} CONTENT "${exports}" @ONLY)
    target_sources(${target} PRIVATE ${def})
    if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND NOT MSVC)
        target_link_options(${target} PRIVATE "LINKER:--disable-stdcall-fixup")
    endif()
endfunction()
