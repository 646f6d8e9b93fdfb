/*
 * Holds the desktop state of a headless run and answers questions on it. Bureau() and the map of
 * monitor settings are process-wide statics shared by all forms; the focus functions work from the
 * control tree alone.
 */
#include "platform/vcl/Bureau.h"

#include <map>

namespace vcl {

namespace {
std::map<const TCustomForm*, TDefaultMonitor>& Reglages() {
  static std::map<const TCustomForm*, TDefaultMonitor> r;
  return r;
}

// Each control is listed before its own children; controls that are not window controls are passed
// over.
void Parcourir(const TWinControl& parent, std::vector<TWinControl*>& liste) {
  for (int i = 0; i < parent.ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(parent.Controls(i))) {
      liste.push_back(w);
      Parcourir(*w, liste);
    }
}
}  // namespace

TBureau& Bureau() {
  static TBureau b;
  return b;
}

const TMonitor& MonitorOf(const TCustomForm& Form) {
  const TBureau& b = Bureau();
  if (b.Monitors.empty()) {
    // Static, because the function returns a reference.
    static const TMonitor defaut;
    return defaut;
  }
  int32_t x = Form.Left + Form.Width / 2, y = Form.Top + Form.Height / 2;
  // The right and bottom edges are exclusive: with two 1920-wide monitors side by side, a centre
  // at x = 1920 is on the second.
  for (const TMonitor& m : b.Monitors)
    if (x >= m.Left && x < m.Left + m.Width && y >= m.Top && y < m.Top + m.Height) return m;
  return b.Monitors.front();
}

TDefaultMonitor DefaultMonitor(const TCustomForm& Form) {
  auto it = Reglages().find(&Form);
  return it == Reglages().end() ? dmActiveForm : it->second;
}

void SetDefaultMonitor(TCustomForm& Form, TDefaultMonitor Valeur) { Reglages()[&Form] = Valeur; }

bool TabStop(const TWinControl& c) {
  return !dynamic_cast<const TCustomForm*>(&c) && !dynamic_cast<const TCustomPanel*>(&c) &&
         !dynamic_cast<const TCustomGroupBox*>(&c) && !dynamic_cast<const TCustomRadioGroup*>(&c);
}

bool CanFocus(const TWinControl& c) {
  // The form itself is not asked: a headless form is seldom shown.
  for (const TControl* p = &c; p && !dynamic_cast<const TCustomForm*>(p); p = p->Parent())
    if (!p->Visible || !p->Enabled) return false;
  return true;
}

std::vector<TWinControl*> TabOrderList(const TCustomForm& Form) {
  std::vector<TWinControl*> liste;
  Parcourir(Form, liste);
  return liste;
}

}  // namespace vcl
