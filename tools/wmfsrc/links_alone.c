/* The program that each of the converter's libraries is linked into whole, with the libraries
   below it, to show that it needs nothing above them. */
int main(void)
{
    return 0;
}
