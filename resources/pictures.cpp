namespace taskora { struct ResourceTable; void AddProgramPictures(ResourceTable&) {} }
