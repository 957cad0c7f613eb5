// The DAW command layer library; its sources are added by its folders.
