/*
 * Scans camera frames for the code types asked for and hands the finds to the delegate.
 * setMetadataObjectTypes() configures the scanner, and sessionDidCaptureFrame() then uses it on
 * each frame; one table translates between type names and symbologies in both directions.
 */
#include "kit/media/MetadataOutput.h"

#include <algorithm>
#include <utility>

namespace kit::media {

namespace {

// A new type needs a row here, and the row order is the order in which types are listed.
constexpr std::pair<const char*, Symbology> kMetadataOutputTypes[] = {
    {kMetadataObjectTypeQRCode, Symbology::QRCode},
    {kMetadataObjectTypeEAN13Code, Symbology::EAN13},
    {kMetadataObjectTypeEAN8Code, Symbology::EAN8},
    {kMetadataObjectTypeCode128Code, Symbology::Code128},
    {kMetadataObjectTypeCode39Code, Symbology::Code39},
    {kMetadataObjectTypeInterleaved2of5Code, Symbology::I25},
};

}  // namespace

MetadataOutput::MetadataOutput() {
  // Nothing is read until types are asked for.
  m_scanner.setSymbologyEnabled(Symbology::None, false);
}

std::vector<std::string> MetadataOutput::availableMetadataObjectTypes() const {
  std::vector<std::string> types;
  for (const auto& [name, symbology] : kMetadataOutputTypes) types.emplace_back(name);
  return types;
}

// Replaces the earlier choice. Since it walks the table, duplicates in the request do no harm.
void MetadataOutput::setMetadataObjectTypes(const std::vector<std::string>& types) {
  m_types.clear();
  m_scanner.setSymbologyEnabled(Symbology::None, false);
  for (const auto& [name, symbology] : kMetadataOutputTypes) {
    if (std::find(types.begin(), types.end(), name) == types.end()) continue;
    m_types.emplace_back(name);
    m_scanner.setSymbologyEnabled(symbology, true);
  }
}

void MetadataOutput::sessionDidCaptureFrame(CaptureSession&, const BitmapPtr& frame, double) {
  auto delegate = m_delegate.lock();
  // Returns before the scan, so frames cost nothing while nobody listens.
  if (!delegate || m_types.empty() || !frame) return;
  std::vector<MetadataObject> objects;
  for (const Symbol& symbol : m_scanner.scan(*frame, m_rectOfInterest)) {
    for (const auto& [name, symbology] : kMetadataOutputTypes)
      if (symbology == symbol.type) objects.push_back({name, symbol.data});
  }
  // The delegate hears nothing about frames without a known code.
  if (!objects.empty()) delegate->didOutputMetadataObjects(*this, objects);
}

}  // namespace kit::media
