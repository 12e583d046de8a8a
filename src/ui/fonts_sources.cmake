# Fonts shipped with the application.
