# Reads the include lines of every file under src/ and fails on an include in a forbidden
# direction. Run by CTest: cmake -DSOURCE_DIR=<src> -DALLOWED=<list file> -P check_layers.cmake
#
# The directions:
#   core/common   the vocabulary: includes only itself
#   core/data     the store: common and itself
#   core/<F>      a feature's rules: common, data, study (the record every feature writes), itself
#   core/app      the application's core: anything in core
#   gui/widgets   our layer over Qt: core and itself
#   gui/question  the question view and figure viewer: core, widgets, itself
#   gui/<F>       a feature's windows: core, widgets, question, itself
#   gui/app       the application object: anything
# Core never includes gui. The allowed-list file names includes still waiting to be mended, one
# "file -> included" a line; an entry that no longer breaks a rule is an error too, so the list
# only shrinks.

function(layer_of path out_lib out_folder)
    if(path MATCHES "^(core|gui)/([^/]+)/")
        set(${out_lib} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        set(${out_folder} "${CMAKE_MATCH_2}" PARENT_SCOPE)
    else()
        set(${out_lib} "" PARENT_SCOPE)
        set(${out_folder} "" PARENT_SCOPE)
    endif()
endfunction()

function(may_include lib folder to_lib to_folder out)
    set(ok FALSE)
    if(lib STREQUAL "core")
        if(to_lib STREQUAL "core")
            if(folder STREQUAL "app" OR to_folder STREQUAL folder OR to_folder STREQUAL "common")
                set(ok TRUE)
            elseif(NOT folder STREQUAL "common" AND to_folder STREQUAL "data")
                set(ok TRUE)
            elseif(NOT folder STREQUAL "common" AND NOT folder STREQUAL "data" AND to_folder STREQUAL "study")
                set(ok TRUE)
            endif()
        endif()
    else()
        if(to_lib STREQUAL "core" OR folder STREQUAL "app" OR to_folder STREQUAL folder)
            set(ok TRUE)
        elseif(to_folder STREQUAL "widgets")
            set(ok TRUE)
        elseif(to_folder STREQUAL "question" AND NOT folder STREQUAL "widgets")
            set(ok TRUE)
        endif()
    endif()
    set(${out} ${ok} PARENT_SCOPE)
endfunction()

set(allowed "")
if(EXISTS "${ALLOWED}")
    file(STRINGS "${ALLOWED}" allowed REGEX "->")
endif()
set(still_needed "")
set(problems "")

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
if(NOT sources)
    message(FATAL_ERROR "No sources under ${SOURCE_DIR}")
endif()
list(SORT sources)
foreach(file IN LISTS sources)
    layer_of("${file}" lib folder)
    if(lib STREQUAL "")
        list(APPEND problems "${file}: not in a folder of core/ or gui/")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
        layer_of("${included}" to_lib to_folder)
        if(to_lib STREQUAL "")
            continue()  # a generated or local header, not a project folder
        endif()
        may_include("${lib}" "${folder}" "${to_lib}" "${to_folder}" ok)
        if(ok)
            continue()
        endif()
        set(entry "${file} -> ${included}")
        list(FIND allowed "${entry}" at)
        if(at EQUAL -1)
            list(APPEND problems "${entry}: ${lib}/${folder} may not include ${to_lib}/${to_folder}")
        else()
            list(APPEND still_needed "${entry}")
        endif()
    endforeach()
endforeach()

foreach(entry IN LISTS allowed)
    list(FIND still_needed "${entry}" at)
    if(at EQUAL -1)
        list(APPEND problems "${entry}: allowed, but no longer needed; take it off the list")
    endif()
endforeach()

list(LENGTH still_needed waiting)
if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Include directions broken:\n  ${text}")
endif()
message(STATUS "Include directions kept (${waiting} allowed exceptions waiting to be mended)")
