// QDStdShare - base library
// QDCharsetConverter: the interface that turns text between the system charset and UTF-8.
#pragma once

class CQDString;

// IQDCharsetConverter: conversion at the edge between the platform's text and the application's.
class IQDCharsetConverter
{
public:
    virtual ~IQDCharsetConverter() = default;
    // The text's bytes taken as system-charset text, converted to UTF-8.
    virtual CQDString ToInternal(const CQDString& text) = 0;
    // The text converted from its own charset to the system charset.
    virtual CQDString ToSystem(const CQDString& text) = 0;
};
