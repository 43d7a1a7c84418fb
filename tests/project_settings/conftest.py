from saved_projects import bambu  # noqa: F401
