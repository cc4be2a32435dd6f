// The fuzz targets run the workbook without an export dialog, where a step
// of the export does nothing; this stands in for the dialog's thread code.
namespace zembrik {

void ExportStep() {}
void ExportSubStep() {}

} // namespace zembrik
