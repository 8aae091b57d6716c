# The system libraries the program links, as its own INTERFACE targets that take
# Debian's static archive (lib<name>.a) where the -dev package ships one. Every
# shared library is mapped, relocated and initialised by the loader at every
# start; for the libraries below that was a quarter of the time a small picture
# took to reach the screen. Headers come from the packages' usual CMake modules.
#
#   tavrel_system_library(<target> NAMES <name>... [USES <target or library>...]
#                         [INCLUDES <imported target>...])
# NAMES in link order (a library before those it needs); USES what they need in turn.
function(tavrel_system_library target)
  cmake_parse_arguments(LIB "" "" "NAMES;USES;INCLUDES" ${ARGN})
  # One imported library per archive, each needing the ones after it, so that the
  # linker meets every archive before those it needs, whatever else links them.
  set(needs ${LIB_USES})
  list(REVERSE LIB_NAMES)
  foreach(name IN LISTS LIB_NAMES)
    find_library(TAVREL_SYSTEM_LIBRARY_${name} NAMES lib${name}.a ${name} REQUIRED)
    add_library(tavrel_system_${name} UNKNOWN IMPORTED)
    set_target_properties(tavrel_system_${name} PROPERTIES IMPORTED_LOCATION ${TAVREL_SYSTEM_LIBRARY_${name}}
                                                           INTERFACE_LINK_LIBRARIES "${needs}")
    set(needs tavrel_system_${name})
  endforeach()
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE ${needs})
  foreach(imported IN LISTS LIB_INCLUDES)
    target_include_directories(${target} SYSTEM INTERFACE $<TARGET_PROPERTY:${imported},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
endfunction()

find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(X11 REQUIRED)

tavrel_system_library(tavrel_zlib NAMES z)
tavrel_system_library(tavrel_png NAMES png16 USES tavrel_zlib m INCLUDES PNG::PNG)
tavrel_system_library(tavrel_jpeg NAMES jpeg INCLUDES JPEG::JPEG)
tavrel_system_library(tavrel_gif NAMES gif INCLUDES GIF::GIF)
tavrel_system_library(tavrel_freetype NAMES freetype brotlidec brotlicommon USES tavrel_png tavrel_zlib
                      INCLUDES Freetype::Freetype)
tavrel_system_library(tavrel_fontconfig NAMES fontconfig expat USES tavrel_freetype INCLUDES Fontconfig::Fontconfig)

# SDL2: the trimmed static build scripts/build_sdl2 makes (it starts faster), or
# Debian's shared one where that build is missing.
set(TAVREL_SDL2_PREFIX /opt/tavrel/sdl2 CACHE PATH "Where scripts/build_sdl2 installed SDL2")
add_library(tavrel_sdl2 INTERFACE)
if(EXISTS ${TAVREL_SDL2_PREFIX}/lib/libSDL2.a)
  # libXdmcp needs libbsd, whose archive needs yet more: that one stays shared.
  tavrel_system_library(tavrel_x11 NAMES Xcursor Xrandr Xfixes Xrender Xext X11 xcb Xau Xdmcp USES bsd
                        INCLUDES X11::X11)
  target_link_libraries(tavrel_sdl2 INTERFACE ${TAVREL_SDL2_PREFIX}/lib/libSDL2.a tavrel_x11 m)
  target_include_directories(tavrel_sdl2 SYSTEM INTERFACE ${TAVREL_SDL2_PREFIX}/include/SDL2)
  target_compile_definitions(tavrel_sdl2 INTERFACE _REENTRANT)
else()
  message(WARNING "No SDL2 in ${TAVREL_SDL2_PREFIX} (scripts/build_sdl2 makes it): linking Debian's shared SDL2, "
                  "which makes the program start slower.")
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  target_link_libraries(tavrel_sdl2 INTERFACE PkgConfig::SDL2)
  # The shared SDL2 loads the shared Xlib: one copy of it in the process.
  add_library(tavrel_x11 INTERFACE)
  target_link_libraries(tavrel_x11 INTERFACE X11::X11)
endif()
