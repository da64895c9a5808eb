FirstName: 
LastName: 
E-mail: 
Telephone: 
Company: 
Address1: 
Address2: 
CityStateZip: 
Date: 
PicData: 3 2 4
Image: 3 2 4

f0701230
