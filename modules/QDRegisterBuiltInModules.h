// modules - module drivers
// QDRegisterBuiltInModules: enters the factories of this library's module drivers into the engine.
#pragma once

// Registers one factory per module driver of this library with QDRegisterModuleFactory (each
// under its module name, e.g. "QDMDQDPC"). Runs its work once per process, however often and from
// however many threads it is called; call it before the engine's Initialize. A program that links
// the library names this function, so the registrations never depend on a static initialiser.
void QDRegisterBuiltInModules();
