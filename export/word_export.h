#pragma once
// The record page written to a Word document.
#include "platform/window.h"

QVector<platform::Binding> WordExportBindings();
