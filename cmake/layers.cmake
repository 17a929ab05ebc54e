# The layers of lib/, in one place. The folders below hold screens (app_ui); every
# other folder is core (app_core): it links Qt Core, Network and WebSockets (and Gui
# for off-screen pictures: QImage, QPainter), and
# compiles with cmake/no_widgets first on its include path, where each refused
# module's global header is an #error.

# Screen folders, relative to lib/.
set(QUORVANE_UI_FOLDERS
  src/starter
  src/navigation
  client/view
  app/about
  app/settings
  app/theme)

# The modules the core refuses, one build test each (tests/CMakeLists.txt):
# test name | a header of the module | the module as the refusal names it.
set(QUORVANE_CORE_REFUSES
  "widgets|QtWidgets/QWidget|Qt Widgets"
  "charts|QtCharts/QChartView|Qt Charts"
  "webengine_widgets|QtWebEngineWidgets/QWebEngineView|Qt WebEngine Widgets"
  "webengine|QtWebEngineCore/QWebEnginePage|Qt WebEngine"
  "opengl_widgets|QtOpenGLWidgets/QOpenGLWidget|Qt OpenGL Widgets")

set(QUORVANE_CORE_SHIM ${CMAKE_CURRENT_LIST_DIR}/no_widgets)
