// A PDF document writer: pages drawn through a canvas on a cairo PDF surface
// (every font embedded as a subset), then a qpdf pass that writes the
// producer and, when asked, uncompressed streams. The document goes to a
// temporary file beside the destination and is renamed into place only when
// it is complete, so a failed print leaves no file behind.
#pragma once

#include <memory>
#include <string>

#include "platform/canvas/Canvas.h"
#include "platform/rtl/String.h"

namespace pdf {

class PdfPrinter {
 public:
  PdfPrinter();
  ~PdfPrinter();  // aborts a document still open
  PdfPrinter(const PdfPrinter&) = delete;
  PdfPrinter& operator=(const PdfPrinter&) = delete;

  String FileName;
  std::string Producer = "ZymEditionDsn";
  bool Compress = true;  // false: every stream written uncompressed
  String Title;
  int UnitsPerInch = canvas::PixelsPerInch;  // device units of the pages and the canvas

  bool Printing() const { return surface_ != nullptr; }
  // Starts the document (no page yet). Raises rtl::EOSError when the
  // temporary file cannot be created next to FileName.
  void BeginDoc();
  // Starts a page of width x height units (1/96 inch).
  void StartPage(int width, int height);
  void EndPage();
  bool PageOpen() const { return canvas_ != nullptr; }
  int PageCount() const { return pages_; }
  // The canvas of the open page (none between pages).
  canvas::TCanvas* Canvas() const { return canvas_.get(); }
  // A top-level outline entry pointing at (x, y) of the current page.
  void AddOutline(const String& name, int x, int y);
  // Finishes the file and moves it to FileName; on failure nothing is left
  // at FileName and the printer is idle again.
  void EndDoc();
  // Drops the document being written.
  void Abort();

 private:
  void Nettoyer();
  struct _cairo_surface* surface_ = nullptr;
  struct _cairo* cr_ = nullptr;
  std::unique_ptr<canvas::TCanvas> canvas_;
  std::string temp_;
  int pages_ = 0;
  int page_h_ = 0;
};

// The qpdf pass on its own: reads src, writes dst with the producer set and,
// unless compress, every stream uncompressed. Raises rtl::Exception.
void Finaliser(const std::string& src, const std::string& dst, const std::string& producer, bool compress);

}  // namespace pdf
