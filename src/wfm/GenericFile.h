#pragma once
// A file opened read-only, with its name and descriptor. Owns the descriptor; Close releases it.
#include <QString>

class TGenericFile {
 public:
  TGenericFile() = default;
  virtual ~TGenericFile();
  TGenericFile(const TGenericFile&) = delete;
  TGenericFile& operator=(const TGenericFile&) = delete;

  // Stores the name, then opens the existing file for reading; raises EFOpenError on failure.
  virtual void Open(const QString& AFileName);
  virtual void Close();

  int hFile() const { return FhFile; }
  const QString& FileName() const { return FFileName; }
  // Whether the name Path (not followed when it is a symbolic link) is this open file.
  bool IsFileAt(const QString& Path) const;

 protected:
  int FhFile = -1;  // -1 while no file is open
  QString FFileName;
};
