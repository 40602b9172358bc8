# The standalone application: its classes in a library of their own, so that
# the tests link them, and the application target around its entry point.

file(GLOB KALEON_STANDALONE_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../standalone/*.cpp")
list(FILTER KALEON_STANDALONE_SOURCES EXCLUDE REGEX "/StandaloneFilterApp\\.cpp$")

add_library(KaleonStandalone STATIC ${KALEON_STANDALONE_SOURCES})
target_link_libraries(KaleonStandalone PUBLIC KaleonCore)
target_include_directories(KaleonStandalone PUBLIC "${CMAKE_CURRENT_LIST_DIR}/..")
kaleon_warnings(KaleonStandalone)
# Eight to a unit, like the engine's sources: JUCE's headers are most of the work.
set_target_properties(KaleonStandalone PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)

# The JUCE modules come compiled with KaleonCore; the application adds only
# its entry point.
juce_add_gui_app(Kaleon
    PRODUCT_NAME "Kaleon"
    COMPANY_NAME "Velmorane"
    VERSION ${PROJECT_VERSION})
target_sources(Kaleon PRIVATE "${CMAKE_CURRENT_LIST_DIR}/../standalone/StandaloneFilterApp.cpp")
kaleon_warnings(Kaleon)
target_link_libraries(Kaleon PRIVATE KaleonStandalone)
