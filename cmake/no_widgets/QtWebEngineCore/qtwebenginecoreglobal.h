#error "app_core must not include Qt WebEngine: move this code to a screen folder"
