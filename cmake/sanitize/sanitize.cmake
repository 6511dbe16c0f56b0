# -DVORNEL_SANITIZE=ON: a build (in a folder of its own, e.g. build-asan/)
# with AddressSanitizer and UndefinedBehaviorSanitizer, whose test suite
# finds memory faults, leaks and undefined behaviour. Any report ends the
# program with a failure.
option(VORNEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(NOT VORNEL_SANITIZE)
  return()
endif()

add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
# The sanitizer's dlopen stands between the core and the window library it
# loads, so the core's run path ($ORIGIN) is not searched; an old-style run
# path on the programs is searched for every load in the process, and finds
# the window library beside a copied program too.
add_link_options(-Wl,--disable-new-dtags)
# The sanitizer's crypt_r stands in for libcrypt's and finds the real one only
# when libcrypt is loaded with the program; PAM's password module loads it
# later, and a logon then called a null function. Loaded from the start.
add_link_options(-Wl,--push-state,--no-as-needed -lcrypt -Wl,--pop-state)

# The sanitizers' settings and the leak suppressions are compiled into every
# program rather than passed in the environment: tests start our programs
# with a cleaned environment, through the shell, and under other accounts,
# and each of them must report in the same way.
set(VORNEL_LSAN_SUPPRESSIONS_FILE ${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.txt)
file(READ ${VORNEL_LSAN_SUPPRESSIONS_FILE} VORNEL_LSAN_SUPPRESSIONS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORNEL_LSAN_SUPPRESSIONS_FILE})
configure_file(${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp.in
  ${CMAKE_BINARY_DIR}/sanitizer_defaults.cpp @ONLY)
add_library(vornel_sanitizer_defaults OBJECT ${CMAKE_BINARY_DIR}/sanitizer_defaults.cpp)

# Links the settings into every executable defined in dir and below; called
# once all targets exist. Only executables: the sanitizer runtime takes these
# functions from the program itself, and a library holding them as well
# would define them twice where one library is built into another.
function(vornel_sanitize_executables dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE vornel_sanitizer_defaults)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    vornel_sanitize_executables(${subdirectory})
  endforeach()
endfunction()
