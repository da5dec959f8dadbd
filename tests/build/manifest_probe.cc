// A program that does nothing: it carries a manifest the manifest check must
// refuse.
int wmain() { return 0; }
