# The floors of src/ and the one function that makes a library of each: the native, the web and
# the portable builds declare theirs with it.

# From the ground up, each floor with the floors it stands on (floor:below,below). A folder
# includes only its own floor and the floors it stands on, directly or through them (the test
# `include_floors` holds every #include to this), and its library links just those. The demo
# (up to show) and the machine it runs on (host) stand side by side on the platform: the host
# knows nothing of the demo, and the demo reaches the machine only through the platform. The
# run's outputs (record) stand on both, the program (app) on them.
set(SUNRISE_FLOORS
    base
    formats:base
    gfx:formats
    fx:gfx
    platform:base
    video:fx,platform
    core:video
    show:core
    host:platform,formats
    record:show,host
    app:record)

# sunrise_floors(PREFIX UP_TO floor [EXCLUDE regex...] [DEFINITIONS definition...]
#                [INCLUDE_BEFORE dir...] [EXCLUDE_FROM_ALL])
# One library PREFIX_<floor> for each floor from base up to UP_TO, made of every src/<floor>/**.cpp
# that no EXCLUDE expression matches, each linking the floors it stands on. A floor of headers
# only is an INTERFACE library. DEFINITIONS and INCLUDE_BEFORE (searched before src/) reach every
# floor and whatever links them. Sets PREFIX_TOP to the top floor's library.
function(sunrise_floors prefix)
    cmake_parse_arguments(PARSE_ARGV 1 arg "EXCLUDE_FROM_ALL" "UP_TO" "EXCLUDE;DEFINITIONS;INCLUDE_BEFORE")
    set(all "")
    if(arg_EXCLUDE_FROM_ALL)
        set(all EXCLUDE_FROM_ALL)
    endif()
    set(made "")
    foreach(declared ${SUNRISE_FLOORS})
        string(REPLACE ":" ";" parts "${declared}")
        list(POP_FRONT parts floor)
        set(below "")
        if(parts)
            string(REPLACE "," ";" below "${parts}")
        endif()
        set(library ${prefix}_${floor})
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${floor}/*.cpp)
        foreach(expression ${arg_EXCLUDE})
            list(FILTER sources EXCLUDE REGEX "${expression}")
        endforeach()
        if(sources)
            add_library(${library} STATIC ${all} ${sources})
            set(scope PUBLIC)
        else()
            add_library(${library} INTERFACE)
            set(scope INTERFACE)
        endif()
        target_include_directories(${library} BEFORE ${scope} ${arg_INCLUDE_BEFORE}
                                   ${PROJECT_SOURCE_DIR}/src)
        if(arg_DEFINITIONS)
            target_compile_definitions(${library} ${scope} ${arg_DEFINITIONS})
        endif()
        foreach(ground ${below})
            if(NOT ground IN_LIST made)
                message(FATAL_ERROR "sunrise_floors: ${floor} stands on ${ground}, not below it")
            endif()
            target_link_libraries(${library} ${scope} ${prefix}_${ground})
        endforeach()
        list(APPEND made ${floor})
        if(floor STREQUAL arg_UP_TO)
            set(${prefix}_TOP ${library} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "sunrise_floors: no floor '${arg_UP_TO}'")
endfunction()
