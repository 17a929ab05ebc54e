#error "app_core must not include Qt WebEngine Widgets: move this code to a screen folder"
