/*
 * Keeps two separate relations between components in order: owners, which free what they created,
 * and parents, which only list their child controls. SetParent is the one place where a child's
 * parent and the parent's list change, and the destructors go through it. Focus is stored solely
 * as the form's ActiveControl, which SetFocus writes and Focused compares.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/vcl/Forms.h"

namespace vcl {

TColor ColorToRGB(TColor c) {
  // clNone (0x1FFFFFFF) has no 0xFF high byte and passes through unchanged.
  if ((static_cast<uint32_t>(c) & 0xFF000000u) != 0xFF000000u) return c;
  // The classic Windows palette, by system colour index.
  static constexpr TColor palette[] = {
      0xC8C8C8, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
      0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
      0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
      0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xFF9933, 0xF0F0F0};
  // clBtnFace, 0xFF00000F, gives index 15 and so 0xC8D0D4; an index past the table gives black.
  uint32_t i = static_cast<uint32_t>(c) & 0xFFu;
  return i < std::size(palette) ? palette[i] : clBlack;
}

// Frees the owned components newest first.
TComponent::~TComponent() {
  while (!composants_.empty()) composants_.pop_back();
}

TComponent* TComponent::FindComponent(StringView nom) const {
  if (nom.empty()) return nullptr;
  for (const auto& c : composants_)
    if (rtl::SameText(c->Name, nom)) return c.get();
  return nullptr;
}

void TComponent::Liberer(TComponent* c) {
  auto it = std::find_if(composants_.begin(), composants_.end(), [c](const auto& p) { return p.get() == c; });
  if (it == composants_.end()) return;
  // Moved out first, so that the owner's list is consistent while it dies.
  std::unique_ptr<TComponent> mort = std::move(*it);
  composants_.erase(it);
}

TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* p) {
  if (parent_ == p) return;
  if (parent_) {
    auto& v = parent_->controles_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // FormParent walks up from the old parent, so this has to run before parent_ is replaced.
    if (TCustomForm* f = FormParent(); f && f->ActiveControl == this) f->ActiveControl = nullptr;
  }
  parent_ = p;
  if (p) p->controles_.push_back(this);
}

TCustomForm* TControl::FormParent() const {
  for (TWinControl* p = parent_; p; p = p->Parent())
    if (auto* f = dynamic_cast<TCustomForm*>(p)) return f;
  return nullptr;
}

TWinControl::~TWinControl() {
  // Iterates over a copy, since each SetParent(nullptr) erases from controles_. The children are
  // detached, not freed.
  for (TControl* c : std::vector<TControl*>(controles_)) c->SetParent(nullptr);
}

void TWinControl::SetFocus() {
  if (TCustomForm* f = FormParent()) f->ActiveControl = this;
}

bool TWinControl::Focused() const {
  TCustomForm* f = FormParent();
  return f && f->ActiveControl == this;
}

void TWinControl::Perform(uint32_t Msg, uint16_t Code) {
  MessagesClavier.push_back({Msg, Code});
  if (Msg == WM_KEYDOWN && OnKeyDown) {
    // The handler gets a copy: what it does to the key does not reach the recorded message.
    uint16_t k = Code;
    OnKeyDown(*this, k);
  } else if (Msg == WM_CHAR && OnKeyPress) {
    char16_t k = static_cast<char16_t>(Code);
    OnKeyPress(*this, k);
  }
}

void TButton::Click() {
  // OnClick runs first, so a handler can still set this button's ModalResult to 0 and leave the
  // form's untouched.
  TWinControl::Click();
  if (ModalResult != 0)
    if (TCustomForm* f = FormParent()) f->ModalResult = ModalResult;
}

static db::TField* ChampDe(TDataSource* ds, const String& nom) {
  // A control that is not bound yet has no field, and callers get null.
  if (!ds || !ds->DataSet || nom.empty()) return nullptr;
  return ds->DataSet->FindField(nom);
}

db::TField* TDBGrid::SelectedField() const {
  if (SelectedIndex < 0 || SelectedIndex >= static_cast<int>(Colonnes.size())) return nullptr;
  return ChampDe(DataSource, Colonnes[static_cast<size_t>(SelectedIndex)]);
}
db::TField* TDBLookupComboBox::Field() const { return ChampDe(DataSource, DataField); }
db::TField* TDBComboBox::Field() const { return ChampDe(DataSource, DataField); }
db::TField* TDBCheckBox::Field() const { return ChampDe(DataSource, DataField); }
db::TField* TDBRadioGroup::Field() const { return ChampDe(DataSource, DataField); }

TScreen& Screen() {
  static TScreen s;
  return s;
}

TClipboard& Clipboard() {
  static TClipboard c;
  return c;
}

}  // namespace vcl
