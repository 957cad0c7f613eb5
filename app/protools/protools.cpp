// The Pro Tools back end library; its sources are added by its folders.
