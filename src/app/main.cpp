// Entry point of Vimbrel.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "Vimbrel 1.9.0\n";
    return 0;
}
