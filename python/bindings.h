// The parts of the module moveplate._core (python/module.cpp), one concept
// a file: the plate's readings as Python and NumPy values, the plate, and a
// sweep's runs.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "shared_plate.h"

namespace moveplate_python {

// The plate's readings (plate_readings.cpp).
py::dict Stats(PyPlate& p);
py::dict Agents(PyPlate& p);
py::tuple Links(PyPlate& p);
py::array_t<std::uint8_t> Image(PyPlate& p);
py::dict Clusters(PyPlate& p);  // the rows of the runner's `clusters FILE`, as lists of columns

void BindPlate(py::module_& m);  // plate_bindings.cpp
void BindSweep(py::module_& m);  // sweep_bindings.cpp

}  // namespace moveplate_python
