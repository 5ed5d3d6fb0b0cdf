# kurvix_library(<folder> [DEPENDS <folder>...] QT <Core|Gui|Widgets>)
#
# Makes the static library kurvix_<folder> of every source in src/<folder>, linking the libraries of
# the folders it includes and the one Qt module it needs (which brings the ones below it). Each
# folder is one library; scripts/check-layers checks that its includes follow the same order.
function(kurvix_library folder)
  cmake_parse_arguments(ARG "" "QT" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(kurvix_${folder} STATIC ${sources})
  target_include_directories(kurvix_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(deps)
  foreach(d IN LISTS ARG_DEPENDS)
    list(APPEND deps kurvix_${d})
  endforeach()
  target_link_libraries(kurvix_${folder} PUBLIC ${deps} Qt6::${ARG_QT})
endfunction()
