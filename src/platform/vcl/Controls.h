// The class library's components, controls and forms as plain objects: names,
// owners, geometry, captions, values and the events that code or a macro
// script fires. Nothing is drawn; a repaint only counts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"

namespace db {
class TDataSet;
class TField;
}  // namespace db

namespace vcl {

using rtl::String;
using rtl::StringView;

// 0x00BBGGRR, or a system colour (high byte 0xFF, the system index in the low byte).
using TColor = int32_t;
// Neither high byte is 0xFF, so ColorToRGB returns clNone and clDefault as they stand.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
// Red is the lowest byte, so this is the reverse of the usual RRGGBB notation.
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clSilver = 0xC0C0C0;
// The literals from here on exceed the range of int32_t, hence the casts; the stored values are
// negative.
inline constexpr TColor clScrollBar = static_cast<TColor>(0xFF000000);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
inline constexpr TColor clHighlight = static_cast<TColor>(0xFF00000D);
inline constexpr TColor clHighlightText = static_cast<TColor>(0xFF00000E);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010);
inline constexpr TColor clGrayText = static_cast<TColor>(0xFF000011);
inline constexpr TColor clBtnText = static_cast<TColor>(0xFF000012);

// The RGB value of a colour, system colours through the classic Windows palette.
TColor ColorToRGB(TColor c);

inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_USER = 0x0400;

inline constexpr uint16_t VK_RETURN = 0x0D, VK_SPACE = 0x20, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
                          VK_DOWN = 0x28, VK_F1 = 0x70, VK_F10 = 0x79, VK_F12 = 0x7B;

enum TCursor : int16_t { crDefault = 0, crArrow = -2, crHourGlass = -11 };
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TBrushStyle : uint8_t { bsSolid, bsClear };
enum TPenStyle : uint8_t { psSolid, psClear };

struct TFont {
  String Name = u"Segoe UI";
  int32_t Size = 9;
  // Negative means character height in pixels: 9 points at 96 pixels per inch is 9 * 96 / 72 = 12.
  // Size and Height are independent fields here, so changing one does not update the other.
  int32_t Height = -12;
  TColor Color = clWindowText;
  bool Gras = false;
};

class TWinControl;
class TCustomForm;

// A node in the ownership tree. An owner holds its components through unique_ptr, so a component
// made by Creer must be freed through Liberer or along with its owner, not by a delete on the raw
// pointer.
class TComponent {
 public:
  // Only records the pointer. The owner's list is filled by Creer, so an object constructed
  // directly is not freed by AOwner and not found by its FindComponent.
  explicit TComponent(TComponent* AOwner) : owner_(AOwner) {}
  // Virtual, since the owner deletes components of derived classes through TComponent pointers.
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  String Name;
  intptr_t Tag = 0;
  // The run time class name, as the class library reports it.
  virtual String ClassName() const { return u"TComponent"; }

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(composants_.size()); }
  TComponent* Components(int i) const { return composants_.at(static_cast<size_t>(i)).get(); }
  // By name, case-insensitively, among the owned components.
  TComponent* FindComponent(StringView nom) const;

  // Creates a component owned by this one; the owner frees it.
  template <class T, class... A>
  T* Creer(A&&... args) {
    // The owner is passed as the first constructor argument, ahead of args; T's constructor must
    // accept it there.
    auto p = std::make_unique<T>(this, std::forward<A>(args)...);
    // Taken before the move, which leaves p empty.
    T* brut = p.get();
    composants_.push_back(std::move(p));
    return brut;
  }
  // Frees an owned component before its owner.
  void Liberer(TComponent* c);

 private:
  TComponent* owner_;
  // Growing the vector moves the pointers, not the components, so addresses returned by Creer stay
  // valid.
  std::vector<std::unique_ptr<TComponent>> composants_;
};

// Adds geometry, state and a parent to a component. Parent and owner are independent: the owner
// decides the lifetime, the parent the place in the control tree. Creer sets only the owner, so
// SetParent has to be called as well.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner) : TComponent(AOwner) {}
  ~TControl() override;
  String ClassName() const override { return u"TControl"; }

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* p);
  // The nearest form above this control, or null; the search starts at the parent, so a form is
  // not its own FormParent.
  TCustomForm* FormParent() const;

  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  // Visible and Enabled are plain data, and a parent's values are not copied down; CanFocus walks
  // the parents to combine them.
  bool Visible = true;
  bool Enabled = true;
  String Caption;
  String Hint;
  bool ShowHint = false;
  TColor Color = clBtnFace;
  TFont Font;
  TAlign Align = alNone;
  bool StylePolice = true;  // the style colours the font (seFont)

  std::function<void(TControl&)> OnClick;
  // Fires whatever Visible and Enabled say; a caller that cares has to check them first.
  virtual void Click() {
    if (OnClick) OnClick(*this);
  }
  // Painting: counted, since nothing is drawn.
  virtual void Repaint() { ++NombreRepeints; }
  void Invalidate() { ++NombreInvalidations; }
  int NombreRepeints = 0;
  int NombreInvalidations = 0;

 private:
  // Not owned. SetParent keeps it in step with the parent's controles_, so do not assign it
  // directly.
  TWinControl* parent_ = nullptr;
};

class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
  String ClassName() const override { return u"TGraphicControl"; }
};

// A control that takes the focus and keyboard messages.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  // Clears the parent of the remaining children, so that none points to a destroyed control.
  ~TWinControl() override;
  String ClassName() const override { return u"TWinControl"; }

  int ControlCount() const { return static_cast<int>(controles_.size()); }
  TControl* Controls(int i) const { return controles_.at(static_cast<size_t>(i)); }

  // Does nothing without a form above the control; Visible and Enabled are not checked.
  virtual void SetFocus();
  bool Focused() const;

  // Keyboard messages as they reach the control; each is also recorded.
  struct TMessageClavier {
    uint32_t Msg;
    uint16_t Code;
  };
  // A message is added even when no handler is set for it.
  std::vector<TMessageClavier> MessagesClavier;
  std::function<void(TWinControl&, uint16_t& Key)> OnKeyDown;
  std::function<void(TWinControl&, char16_t& Key)> OnKeyPress;
  virtual void Perform(uint32_t Msg, uint16_t Code);

 private:
  // SetParent, a TControl method, edits controles_ directly.
  friend class TControl;
  // Non-owning, in the order the children were attached; TabOrderList follows this order.
  std::vector<TControl*> controles_;
};

class TCustomEdit : public TWinControl {
 public:
  // Replaces TControl's clBtnFace default with the window background.
  explicit TCustomEdit(TComponent* o) : TWinControl(o) { Color = clWindow; }
  String ClassName() const override { return u"TCustomEdit"; }
  String Text;
};
class TEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  String ClassName() const override { return u"TEdit"; }
};
class TMaskEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  String ClassName() const override { return u"TMaskEdit"; }
};
class TMemo : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  String ClassName() const override { return u"TMemo"; }
};

class TButton : public TWinControl {
 public:
  using TWinControl::TWinControl;
  String ClassName() const override { return u"TButton"; }
  // A value other than 0 is copied to the form's ModalResult by Click.
  int ModalResult = 0;
  bool Cancel = false;
  bool Default = false;
  void Click() override;
};
class TBitBtn : public TButton {
 public:
  using TButton::TButton;
  String ClassName() const override { return u"TBitBtn"; }
};
// Not a window control, so it has no SetFocus and is absent from TabOrderList.
class TSpeedButton : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  String ClassName() const override { return u"TSpeedButton"; }
};
class TToolButton : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  String ClassName() const override { return u"TToolButton"; }
};

class TCheckBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  String ClassName() const override { return u"TCheckBox"; }
  bool Checked = false;
};
class TRadioButton : public TWinControl {
 public:
  using TWinControl::TWinControl;
  String ClassName() const override { return u"TRadioButton"; }
  bool Checked = false;
};

class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* o) : TWinControl(o) { Color = clWindow; }
  String ClassName() const override { return u"TComboBox"; }
  std::vector<String> Items;
  // -1 means no selection. Setting the index neither checks it against Items nor fires OnChange.
  int ItemIndex = -1;
  std::function<void(TComboBox&)> OnChange;
};
class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* o) : TWinControl(o) { Color = clWindow; }
  String ClassName() const override { return u"TListBox"; }
  std::vector<String> Items;
  int ItemIndex = -1;
};
class TCheckListBox : public TListBox {
 public:
  using TListBox::TListBox;
  String ClassName() const override { return u"TCheckListBox"; }
  // Separate from Items, so code that adds or removes an item has to resize this too.
  std::vector<bool> Checked;  // one per item
};
// TabStop leaves this class and its descendants out as containers, TDBRadioGroup included.
class TCustomRadioGroup : public TWinControl {
 public:
  using TWinControl::TWinControl;
  String ClassName() const override { return u"TCustomRadioGroup"; }
  std::vector<String> Items;
  int ItemIndex = -1;
};
class TRadioGroup : public TCustomRadioGroup {
 public:
  using TCustomRadioGroup::TCustomRadioGroup;
  String ClassName() const override { return u"TRadioGroup"; }
};

enum TTabPosition : uint8_t { tpTop, tpBottom, tpLeft, tpRight };
enum TTabStyle : uint8_t { tsTabs, tsButtons, tsFlatButtons };
class TPageControl : public TWinControl {
 public:
  using TWinControl::TWinControl;
  String ClassName() const override { return u"TPageControl"; }
  int PageCount = 0;
  int ActivePageIndex = -1;
  TTabPosition TabPosition = tpTop;
  TTabStyle Style = tsTabs;
};

class TCustomPanel : public TWinControl {
 public:
  using TWinControl::TWinControl;
  String ClassName() const override { return u"TCustomPanel"; }
  bool Bevel = true;
};
class TPanel : public TCustomPanel {
 public:
  using TCustomPanel::TCustomPanel;
  String ClassName() const override { return u"TPanel"; }
};
class TCustomGroupBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  String ClassName() const override { return u"TCustomGroupBox"; }
};
class TGroupBox : public TCustomGroupBox {
 public:
  using TCustomGroupBox::TCustomGroupBox;
  String ClassName() const override { return u"TGroupBox"; }
};

class TLabel : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  String ClassName() const override { return u"TLabel"; }
  bool WordWrap = false;
};

class TShape : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  String ClassName() const override { return u"TShape"; }
  struct {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
  } Brush;
  struct {
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
  } Pen;
};

// Not a control: it has no parent or focus, and so brings its own Caption and OnClick.
class TMenuItem : public TComponent {
 public:
  using TComponent::TComponent;
  String ClassName() const override { return u"TMenuItem"; }
  String Caption;
  std::function<void(TMenuItem&)> OnClick;
  void Click() {
    if (OnClick) OnClick(*this);
  }
};

// Data-aware controls: a data source borrows its dataset.
class TDataSource : public TComponent {
 public:
  using TComponent::TComponent;
  String ClassName() const override { return u"TDataSource"; }
  // Reset it before the dataset is destroyed. Null is allowed and makes the bound controls report
  // no field.
  db::TDataSet* DataSet = nullptr;
};
class TDBGrid : public TWinControl {
 public:
  using TWinControl::TWinControl;
  String ClassName() const override { return u"TDBGrid"; }
  TDataSource* DataSource = nullptr;
  // The column names; SelectedIndex picks one, SelectedField is its field.
  std::vector<String> Colonnes;
  // An index outside Colonnes gives a null field, as the initial 0 does while the list is empty.
  int SelectedIndex = 0;
  db::TField* SelectedField() const;
};
class TDBLookupComboBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  String ClassName() const override { return u"TDBLookupComboBox"; }
  TDataSource* DataSource = nullptr;
  String DataField;
  // Looked up by name at each call, so it follows a change of DataSource, DataSet or DataField;
  // null when one of them is unset.
  db::TField* Field() const;
};
class TDBComboBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  String ClassName() const override { return u"TDBComboBox"; }
  std::vector<String> Items;
  TDataSource* DataSource = nullptr;
  String DataField;
  db::TField* Field() const;
};
class TDBCheckBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  String ClassName() const override { return u"TDBCheckBox"; }
  TDataSource* DataSource = nullptr;
  String DataField;
  db::TField* Field() const;
};
class TDBRadioGroup : public TCustomRadioGroup {
 public:
  using TCustomRadioGroup::TCustomRadioGroup;
  String ClassName() const override { return u"TDBRadioGroup"; }
  TDataSource* DataSource = nullptr;
  String DataField;
  db::TField* Field() const;
};

// The screen: its resolution, cursor and open forms.
struct TScreen {
  // The default TFont's 9 points and 12 pixels agree at this resolution.
  int32_t PixelsPerInch = 96;
  int32_t Width = 1920, Height = 1080;
  TCursor Cursor = crDefault;
};
// One shared object, created on the first call; changes made through the reference are seen by
// later callers.
TScreen& Screen();

// The clipboard's text.
struct TClipboard {
  String AsText;
};
TClipboard& Clipboard();

}  // namespace vcl
