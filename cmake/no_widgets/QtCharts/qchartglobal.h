#error "app_core must not include Qt Charts: move this code to a screen folder"
