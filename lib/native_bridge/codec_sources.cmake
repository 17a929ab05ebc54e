# The wire codec and the message types are plain C++ without Qt, so the native
# library and the fuzzers compile the very sources the App does. The folder's root
# holds the App's Qt side of the bridge and is not listed here.
file(GLOB QUORVANE_WIRE_CODEC_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/codec_support/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compact_codec/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signals/*.cpp)
# The include root the codec's own includes start from (lib/).
get_filename_component(QUORVANE_WIRE_CODEC_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
