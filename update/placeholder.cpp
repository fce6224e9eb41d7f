// replaced as the module grows
