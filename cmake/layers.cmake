# The layers of lib/, in one place. The first folder under lib/ is the layer; a file
# includes only its own layer and the ones below it (test build.includes_point_down).
# Lowest first:
set(QUORVANE_LAYERS
  base           # the shared base: net/ (the one transport), l10n/, config/, JSON, logs, clock, SQLite
  model          # the instrument's values
  cloud          # the platform's client: its values, services, interceptor, errors
  native_bridge  # the native data library's bridge
  instrument     # the instrument client: rpc/, live/
  store          # the local store
  state          # the state holders
  services       # the service root AppServices, discovery, the cloud login
  view_models    # widget-free screen logic
  ui)            # every screen

# The screen layer (app_ui). Every other layer is core (app_core): it links Qt Core,
# Network and WebSockets (and Gui for off-screen pictures: QImage, QPainter), and
# compiles with cmake/no_widgets first on its include path, where each refused
# module's global header is an #error.
set(QUORVANE_UI_FOLDERS
  ui)

# The modules the core refuses, one build test each (tests/CMakeLists.txt):
# test name | a header of the module | the module as the refusal names it.
set(QUORVANE_CORE_REFUSES
  "widgets|QtWidgets/QWidget|Qt Widgets"
  "charts|QtCharts/QChartView|Qt Charts"
  "webengine_widgets|QtWebEngineWidgets/QWebEngineView|Qt WebEngine Widgets"
  "webengine|QtWebEngineCore/QWebEnginePage|Qt WebEngine"
  "opengl_widgets|QtOpenGLWidgets/QOpenGLWidget|Qt OpenGL Widgets")

set(QUORVANE_CORE_SHIM ${CMAKE_CURRENT_LIST_DIR}/no_widgets)
