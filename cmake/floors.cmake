# The floors of src/ and the one function that makes a library of each: the native, the web and
# the portable builds declare theirs with it.

# From the ground up; a folder includes only folders on its floor or below (the test
# `include_floors` holds every #include to this order).
set(SUNRISE_FLOORS base formats gfx fx platform video core show host app)

# sunrise_floors(PREFIX UP_TO floor [EXCLUDE regex...] [DEFINITIONS definition...]
#                [INCLUDE_BEFORE dir...] [EXCLUDE_FROM_ALL])
# One library PREFIX_<floor> for each floor from base up to UP_TO, made of every src/<floor>/**.cpp
# that no EXCLUDE expression matches, each linking the floor below it and only that one. A floor
# of headers only is an INTERFACE library. DEFINITIONS and INCLUDE_BEFORE (searched before src/)
# reach every floor and whatever links them. Sets PREFIX_TOP to the top floor's library.
function(sunrise_floors prefix)
    cmake_parse_arguments(PARSE_ARGV 1 arg "EXCLUDE_FROM_ALL" "UP_TO" "EXCLUDE;DEFINITIONS;INCLUDE_BEFORE")
    list(FIND SUNRISE_FLOORS "${arg_UP_TO}" top)
    if(top LESS 0)
        message(FATAL_ERROR "sunrise_floors: no floor '${arg_UP_TO}'")
    endif()
    set(all "")
    if(arg_EXCLUDE_FROM_ALL)
        set(all EXCLUDE_FROM_ALL)
    endif()
    set(below "")
    foreach(index RANGE ${top})
        list(GET SUNRISE_FLOORS ${index} floor)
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
        target_link_libraries(${library} ${scope} ${below})
        set(below ${library})
    endforeach()
    set(${prefix}_TOP ${below} PARENT_SCOPE)
endfunction()
