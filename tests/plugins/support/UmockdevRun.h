// plugins tests
// RunUnderUmockdev: the main of a program that runs in umockdev's emulated device tree.
#pragma once

// The program's tests when it runs under umockdev-run; 77 (skipped) when it runs alone.
int RunUnderUmockdev(int argc, char** argv);
