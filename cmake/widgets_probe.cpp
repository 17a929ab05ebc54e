// Compiled with the core's flags by a test that expects this to fail.
#include <QtWidgets/QWidget>
