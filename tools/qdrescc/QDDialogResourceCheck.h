// qdrescc - resource checker
// QDDialogResourceCheck: the checks of the dialog definition sources (resources/app) and the
// template set (resources/templates) that no packer makes.
#pragma once

#include <string>

class CQDResourceProblems;

// Checks the source folder (the one holding engine/, app/ and templates/) and adds one problem
// per fault:
// - a language folder of app/ lacks StringInfo.xml or WindowStrings.xml, or a string file of a
//   language folder and its Default file differ in their id sets; an id defined twice in a file;
// - a text reference of a layout, data-type or setting-item document names a string id that the
//   English (Default) strings of its set lack, or ("d:") an item that is not defined;
// - a setting item names a data type that does not exist, or the type's default fails its
//   bounds, its largest length or its enumeration;
// - a template device-information item's source is not a path the engine definitions read or
//   write (QDPC fields, SNMP objects, table columns as "<table>.<row>.<column>"), or an item that
//   is only written ("out") names a path they do not write.
void CheckDialogResourceSources(const std::string& folder, CQDResourceProblems& problems);
