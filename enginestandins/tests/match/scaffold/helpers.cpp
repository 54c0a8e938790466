// Supplies a scaffold count fixed at zero and declares keeper_initsaves.
int scaffold_count() { return 0; }
void keeper_initsaves();
