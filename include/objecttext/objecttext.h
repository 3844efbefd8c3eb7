// Everything a program needs to write its objects as object text and read
// them back: the component model, the class registry and the conversions.
#pragma once

#include <objecttext/conversions.h>
#include <objecttext/rtl/classes.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/registry.h>
#include <objecttext/version.h>
