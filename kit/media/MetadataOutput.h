#pragma once
// A capture output that reads codes in the camera's frames and reports them as
// metadata objects: the platform's metadata output. Each frame is scanned (inside
// the rect of interest) for the object types asked for, and what is found goes to
// the delegate on the main thread. Main thread only; the delegate is weak.
#include <memory>
#include <string>
#include <vector>

#include "kit/media/CaptureSession.h"
#include "kit/media/CodeScanner.h"

namespace kit::media {

// The metadata object types, as the platform named them.
inline constexpr const char* kMetadataObjectTypeQRCode = "org.iso.QRCode";
inline constexpr const char* kMetadataObjectTypeEAN13Code = "org.gs1.EAN-13";
inline constexpr const char* kMetadataObjectTypeEAN8Code = "org.gs1.EAN-8";
inline constexpr const char* kMetadataObjectTypeCode128Code = "org.iso.Code128";
inline constexpr const char* kMetadataObjectTypeCode39Code = "org.iso.Code39";
inline constexpr const char* kMetadataObjectTypeInterleaved2of5Code = "org.ansi.Interleaved2of5";

struct MetadataObject {
  std::string type;
  std::string stringValue;
};

class MetadataOutput;

class MetadataOutputObjectsDelegate {
 public:
  virtual ~MetadataOutputObjectsDelegate() = default;
  virtual void didOutputMetadataObjects(MetadataOutput& output, const std::vector<MetadataObject>& objects) = 0;
};

class MetadataOutput : public CaptureOutput {
 public:
  MetadataOutput();
  std::vector<std::string> availableMetadataObjectTypes() const;
  const std::vector<std::string>& metadataObjectTypes() const { return m_types; }
  // Types the output does not know are left out.
  void setMetadataObjectTypes(const std::vector<std::string>& types);
  // The platform also took the queue to call on; ours is always the main one.
  void setMetadataObjectsDelegate(std::weak_ptr<MetadataOutputObjectsDelegate> delegate) {
    m_delegate = std::move(delegate);
  }
  // The part of the frame to scan, as fractions (the whole frame by default).
  const Rect& rectOfInterest() const { return m_rectOfInterest; }
  void setRectOfInterest(const Rect& rect) { m_rectOfInterest = rect; }

 protected:
  void sessionDidCaptureFrame(CaptureSession& session, const BitmapPtr& frame, double time) override;

 private:
  std::vector<std::string> m_types;
  std::weak_ptr<MetadataOutputObjectsDelegate> m_delegate;
  Rect m_rectOfInterest{0, 0, 1, 1};
  ImageScanner m_scanner;
};

}  // namespace kit::media
