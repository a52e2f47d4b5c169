# The headers every library's files parse, precompiled once per library.
set(VELMORA_PCH_HEADERS
  <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QVariant> <QtCore/QObject>
  <memory> <vector> <functional> <optional>)

# A library made of every source file in the given folders (plus FILES, less EXCLUDE); folders still empty give an empty library,
# so that each layer exists from the start.
function(velmora_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;FILES;EXCLUDE;LINK" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h
         ${PROJECT_SOURCE_DIR}/${dir}/*/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*/*.h)
    list(APPEND sources ${dir_sources})
  endforeach()
  foreach(file IN LISTS ARG_FILES)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
  list(FILTER sources INCLUDE REGEX "\\.(cpp|h)$")
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// this layer has no source yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  target_precompile_headers(${name} PRIVATE ${VELMORA_PCH_HEADERS})
endfunction()
