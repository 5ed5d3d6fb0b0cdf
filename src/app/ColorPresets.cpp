/*
 * Brings together the colours held by the tool bar and the picks held by TChannelColors. Presets
 * are loaded into the tool bar from a settings section and then announced by changed; ShownColors
 * and PlotStyle read the result afresh on each call, so nothing is cached here.
 */
#include "ColorPresets.h"

#include <QAction>

#include "ActionList.h"
#include "ChannelColors.h"
#include "ToolBar.h"
#include "platform/IniFile.h"

TColorPresets::TColorPresets(QWidget* Window, TActionList& Actions, TToolBar& ToolBar, QAction* Before,
                             std::function<TMemIniFile*()> Ini)
    : QObject(Window), FToolBar(ToolBar), FIni(std::move(Ini)) {
  connect(Actions.actRigolStandard, &QAction::triggered, this, &TColorPresets::actRigolStandardExecute);
  connect(Actions.actRigolInverted, &QAction::triggered, this, &TColorPresets::actRigolInvertedExecute);
  connect(Actions.actProgramStandard, &QAction::triggered, this, &TColorPresets::actProgramStandardExecute);
  connect(Actions.actLoaduserColors, &QAction::triggered, this, &TColorPresets::actLoaduserColorsExecute);
  connect(Actions.actSaveUserColors, &QAction::triggered, this, &TColorPresets::actSaveUserColorsExecute);
  FChannelColors = std::make_unique<TChannelColors>(Window, Actions.View1, Before);
  // Asked at each pick, so the defaults offered suit the preset in force at that moment.
  FChannelColors->Background = [this] { return FToolBar.Colors().BkGnd; };
  connect(FChannelColors.get(), &TChannelColors::changed, this, &TColorPresets::changed);
}

// Defined here because destroying the unique_ptr needs the full TChannelColors, which the header
// only declares.
TColorPresets::~TColorPresets() = default;

TColorScheme TColorPresets::ShownColors() const {
  // Works on a copy; the picks never enter the tool bar's own colours.
  TColorScheme colors = FToolBar.Colors();
  FChannelColors->Apply(colors);
  return colors;
}

int TColorPresets::TraceLineWidth() const {
  const TMemIniFile* ini = FIni();
  return ini ? ReadTraceLineWidth(*ini) : kDefaultTraceLineWidth;
}

TPlotStyle TColorPresets::PlotStyle() const {
  return {ShownColors(), TraceLineWidth()};
}

void TColorPresets::LoadColors(const QString& sSection) {
  LoadColorsDefault(sSection, kProgramColors);
}

void TColorPresets::LoadColorsDefault(const QString& sSection, const TColorQuad& aColors) {
  // Unlike TraceLineWidth, loading and saving have no fallback: FIni must give a settings object
  // by then.
  FToolBar.LoadColors(*FIni(), sSection, aColors);
}

void TColorPresets::SaveColors(const QString& sSection) {
  FToolBar.SaveColors(*FIni(), sSection);
}

void TColorPresets::actProgramStandardExecute() {
  LoadColorsDefault(PresetSection(TColorPreset::Program), PresetDefaults(TColorPreset::Program));
  Q_EMIT changed();
}

void TColorPresets::actRigolInvertedExecute() {
  LoadColorsDefault(PresetSection(TColorPreset::RigolInverted), PresetDefaults(TColorPreset::RigolInverted));
  Q_EMIT changed();
}

void TColorPresets::actRigolStandardExecute() {
  LoadColorsDefault(PresetSection(TColorPreset::RigolStandard), PresetDefaults(TColorPreset::RigolStandard));
  Q_EMIT changed();
}

void TColorPresets::actLoaduserColorsExecute() {
  LoadColors(QStringLiteral("Colors_User"));
  Q_EMIT changed();
}

void TColorPresets::actSaveUserColorsExecute() {
  // Emits nothing, since saving leaves the shown colours as they are.
  SaveColors(QStringLiteral("Colors_User"));
}

// Does not emit changed, so a caller with a plot already on screen has to repaint it. The tool
// bar's colours and the picks share the section "Colors" under different keys.
void TColorPresets::Load() {
  LoadColors(QStringLiteral("Colors"));
  FChannelColors->Load(*FIni());
}

void TColorPresets::Save() {
  SaveColors(QStringLiteral("Colors"));
  FChannelColors->Save(*FIni());
}
