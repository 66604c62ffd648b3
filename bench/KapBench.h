#pragma once

#include <string>

#include "BenchTable.h"

// The large pictures' raster chart: a 20000 x 15000 chart (BSB/KAP, 7 bits
// a pixel, 48 colours, a chart's runs), written once into cacheDir with the
// tests' own writer, loaded in a fresh child process as the other large
// pictures are, beside GDAL's full read of the same file in the same run
// (`gdalinfo -checksum`, which decodes every pixel).
namespace KapBench {

void Run(BenchTable& table, const std::string& cacheDir);

}  // namespace KapBench
