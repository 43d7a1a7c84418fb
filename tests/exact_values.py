"""Exact comparison of Python values built from JSON."""
import math


def exactly(value):
    """The value with every type, float sign and dict order spelled out: == on two of these is exact."""
    if isinstance(value, dict):
        return ("dict", [(key, exactly(item)) for key, item in value.items()])
    if isinstance(value, list):
        return ("list", [exactly(item) for item in value])
    if isinstance(value, float):
        return ("float", value, math.copysign(1.0, value))
    return (type(value).__name__, value)
