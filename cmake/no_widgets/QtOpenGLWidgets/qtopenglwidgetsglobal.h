#error "app_core must not include Qt OpenGL Widgets: move this code to a screen folder"
