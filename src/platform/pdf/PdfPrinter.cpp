/*
 * Turns canvas drawing into a finished PDF in two stages, each with its own temporary file.
 * BeginDoc opens a cairo surface on the first, StartPage and EndPage bracket a page, and EndDoc
 * closes the surface, has Finaliser rewrite the result through qpdf into the second file, then
 * renames that one over FileName. Two pointers carry the state: surface_ is set while a document
 * is being drawn, canvas_ while a page is open. Nettoyer brings both back to idle after an abort
 * or a failure.
 */
#include "platform/pdf/PdfPrinter.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/rtl/Exception.h"

namespace pdf {

namespace {

std::string CheminSysteme(const String& p) {
  std::string s = rtl::ToUtf8(p);
  for (auto& c : s)
    if (c == '\\') c = '/';
  return s;
}

// A fresh file next to dest, named so that it never collides with a user's file.
std::string FichierTemporaire(const std::string& dest) {
  auto slash = dest.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string(".") : dest.substr(0, slash == 0 ? 1 : slash);
  std::string base = slash == std::string::npos ? dest : dest.substr(slash + 1);
  // "out/a.pdf" gives "out/.a.pdf.XXXXXX" and a bare "a.pdf" gives "./.a.pdf.XXXXXX". Staying in
  // the destination's directory lets the final rename replace the target in one step.
  std::string tmpl = dir + "/." + base + ".XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) rtl::RaiseLastOSError(errno);
  ::close(fd);
  return std::string(buf.data());
}

}  // namespace

void Finaliser(const std::string& src, const std::string& dst, const std::string& producer, bool compress) {
  try {
    QPDF q;
    q.processFile(src.c_str());
    QPDFObjectHandle trailer = q.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
      info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
      trailer.replaceKey("/Info", info);
    }
    info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(producer));
    QPDFWriter w(q, dst.c_str());
    // The streams arrive already compressed by cairo, so switching compression off is not enough:
    // the decode level has them unpacked too, and without object streams the objects stay readable
    // in the file.
    if (!compress) {
      w.setCompressStreams(false);
      w.setDecodeLevel(qpdf_dl_generalized);
      w.setObjectStreamMode(qpdf_o_disable);
    }
    w.write();
  } catch (const std::exception& e) {
    throw rtl::Exception(u"Finalisation du PDF impossible : " + rtl::FromUtf8(e.what()));
  }
}

PdfPrinter::PdfPrinter() = default;

PdfPrinter::~PdfPrinter() { Abort(); }

// Releases in reverse order of creation, since the canvas draws through cr_ and cr_ draws on
// surface_. The file goes last because destroying an unfinished surface can still write to it.
void PdfPrinter::Nettoyer() {
  canvas_.reset();
  if (cr_) cairo_destroy(cr_);
  cr_ = nullptr;
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  pages_ = 0;
}

void PdfPrinter::BeginDoc() {
  if (Printing()) Abort();
  std::string dest = CheminSysteme(FileName);
  if (dest.empty()) throw rtl::Exception(u"Nom du fichier PDF non défini");
  temp_ = FichierTemporaire(dest);
  // A starting size only, 794 x 1124 units at 96 per inch, in points; StartPage sets the real one
  // for each page.
  surface_ = cairo_pdf_surface_create(temp_.c_str(), 595.5, 843);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    String msg = rtl::FromUtf8(cairo_status_to_string(cairo_surface_status(surface_)));
    Nettoyer();
    throw rtl::Exception(u"Création du PDF impossible : " + msg);
  }
  if (!Title.empty()) cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, rtl::ToUtf8(Title).c_str());
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, Producer.c_str());
  cr_ = cairo_create(surface_);
  pages_ = 0;
}

void PdfPrinter::StartPage(int width, int height) {
  if (!Printing()) throw rtl::Exception(u"Aucun document PDF en cours");
  if (PageOpen()) EndPage();
  const double kEchelle = 72.0 / UnitsPerInch;
  cairo_pdf_surface_set_size(surface_, width * kEchelle, height * kEchelle);
  // The same context serves every page, so the scale is rebuilt from identity; otherwise a factor
  // of 0.75 would be 0.5625 on the second page.
  cairo_identity_matrix(cr_);
  cairo_scale(cr_, kEchelle, kEchelle);
  canvas_ = std::make_unique<canvas::TCanvas>(cr_);
  canvas_->PixelsPerInch = UnitsPerInch;
  ++pages_;
  page_h_ = height;
}

void PdfPrinter::EndPage() {
  if (!PageOpen()) return;
  canvas_.reset();
  cairo_show_page(cr_);
}

void PdfPrinter::AddOutline(const String& name, int x, int y) {
  if (!PageOpen()) return;
  const double kEchelle = 72.0 / UnitsPerInch;
  char attrs[96];
  std::snprintf(attrs, sizeof attrs, "page=%d pos=[%.2f %.2f]", pages_, x * kEchelle, y * kEchelle);
  cairo_pdf_surface_add_outline(surface_, CAIRO_PDF_OUTLINE_ROOT, rtl::ToUtf8(name).c_str(), attrs,
                                static_cast<cairo_pdf_outline_flags_t>(0));
}

void PdfPrinter::EndDoc() {
  if (!Printing()) return;
  if (!PageOpen() && pages_ == 0) StartPage(UnitsPerInch * 794 / 96, UnitsPerInch * 1124 / 96);  // a PDF holds at least one page
  EndPage();
  cairo_destroy(cr_);
  cr_ = nullptr;
  // Finishing writes out what cairo still holds, so the status is read after it, and before the
  // surface is destroyed.
  cairo_surface_finish(surface_);
  cairo_status_t st = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  std::string src = temp_;
  if (st != CAIRO_STATUS_SUCCESS) {
    Nettoyer();
    throw rtl::Exception(u"Ecriture du PDF impossible : " + rtl::FromUtf8(cairo_status_to_string(st)));
  }
  std::string dest = CheminSysteme(FileName);
  std::string fin;
  try {
    fin = FichierTemporaire(dest);
    Finaliser(src, fin, Producer, Compress);
  } catch (...) {
    if (!fin.empty()) ::unlink(fin.c_str());
    Nettoyer();
    throw;
  }
  ::unlink(src.c_str());
  // The raw file is gone by now, so forgetting it leaves the printer idle whether or not the
  // rename succeeds.
  temp_.clear();
  pages_ = 0;
  if (::rename(fin.c_str(), dest.c_str()) != 0) {
    int e = errno;
    ::unlink(fin.c_str());
    rtl::RaiseLastOSError(e);
  }
  // mkstemp made it private; a report is an ordinary user file.
  ::chmod(dest.c_str(), 0644);
}

void PdfPrinter::Abort() {
  if (Printing() || !temp_.empty()) Nettoyer();
}

}  // namespace pdf
