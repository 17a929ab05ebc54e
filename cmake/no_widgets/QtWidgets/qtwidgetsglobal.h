#error "app_core must not include Qt Widgets: move this code to a screen folder"
