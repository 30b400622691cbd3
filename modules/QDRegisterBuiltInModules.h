// modules - module drivers
// QDRegisterBuiltInModules: enters the factories of this library's module drivers into the engine.
#pragma once

// Registers one factory per module driver of this library (each under its module name, e.g.
// "QDMDQDPC") where no factory is registered under that name yet, so a driver that a program or a
// test entered first stays. Idempotent and thread-safe. The CM wrapper's Inisialize calls it
// before it starts the engine, so every program that starts the engine that way has the drivers;
// a program that starts CQDCMApi itself calls it first. Never a static initialiser.
void QDRegisterBuiltInModules();
